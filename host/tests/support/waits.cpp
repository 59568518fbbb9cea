/*
 * Turns a main-loop wait that runs out of time into a failure of the running test.
 */
#include "waits.h"

#include <gtest/gtest.h>

#include "page_harness.h"
#include "patience.h"

namespace kettlebay::testing {

bool wait_until(const std::string& what, const std::function<bool()>& condition,
                const WaitOptions& options) {
  const int limit_ms = patience_ms() + options.takes_ms;
  if (pump_until(condition, limit_ms, options.every_ms)) return true;
  // ADD_FAILURE does not end the test, so the caller must act on false.
  ADD_FAILURE() << "gave up after " << limit_ms / 1000.0 << " s waiting " << what
                << (options.explain ? "\n" + options.explain() : std::string());
  return false;
}

}  // namespace kettlebay::testing
