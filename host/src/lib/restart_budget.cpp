/*
 * Grants page restarts from a sliding one-minute window that the caller's list carries between
 * calls.
 */
#include "restart_budget.h"

#include <algorithm>

namespace kettlebay {

bool may_restart_page(std::vector<int64_t>& restarts, int64_t now_ms) {
  constexpr int64_t kMinuteMs = 60 * 1000;
  restarts.erase(std::remove_if(restarts.begin(), restarts.end(),
                                [&](int64_t at) { return now_ms - at >= kMinuteMs; }),
                 restarts.end());
  // A refusal is not recorded, so only granted restarts use up the budget.
  if (restarts.size() >= static_cast<size_t>(kWebRestartsPerMinute)) return false;
  restarts.push_back(now_ms);
  return true;
}

}  // namespace kettlebay
