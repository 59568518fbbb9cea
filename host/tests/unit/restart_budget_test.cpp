// When a dying web process is started again, and when the display gives up.
#include "restart_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kettlebay {
namespace {

TEST(RestartBudget, ThreeRestartsInAnyMinuteAndTheFourthCrashEnds) {
  struct Case {
    const char* name;
    std::vector<int64_t> crashes_s;  // seconds of the crashes
    std::vector<bool> restarted;
  };
  const Case cases[] = {
      {"four at once", {0, 1, 2, 3}, {true, true, true, false}},
      {"spread over more than a minute", {0, 30, 59, 61}, {true, true, true, true}},
      {"the minute is a sliding one", {0, 20, 40, 61, 62}, {true, true, true, true, false}},
      {"one a day", {0, 86400, 172800}, {true, true, true}},
      {"a minute to the millisecond", {0, 0, 0, 60}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> restarts;
    std::vector<bool> answers;
    for (int64_t at : c.crashes_s) answers.push_back(may_restart_page(restarts, at * 1000));
    EXPECT_EQ(answers, c.restarted);
  }
}

}  // namespace
}  // namespace kettlebay
