// Service-time figures with the hour rollover, the footer line and the clock.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// Local times, so the figures follow the hours of the machine's zone.
class Figures : public PageTest {
 protected:
  void start(const std::string& at) {
    useControlledClock(at);
    loadPage();
  }
  json figures() { return eval("return [servedTimesThisHour, hourlyAverages, currentHour]"); }
};

// How each figure is rounded: the Node table beside figures.js. Here, that
// the footer shows them.
TEST_F(Figures, TheFooterShowsTheHoursAndTheDaysMeans) {
  start(localTime(16, 12, 0, 0));
  EXPECT_EQ(eval("servedTimesThisHour = [1000.4, 1000.4]; hourlyAverages = [60000, 30000];"
                 "updateFooter(); return avgTimes.textContent;"),
            "1 / 45");
}

class LinkedFigures : public LinkedPage {};

TEST_F(LinkedFigures, FooterRefreshStartsOneSecondAfterLoadAndFollowsTheLink) {
  startLinked(localTime(16, 12, 0, 0));
  const auto footer = [&] {
    return eval("return [statusLight.textContent, statusLight.className, avgTimes.textContent]");
  };
  eval("servedTimesThisHour = [3000]");
  tick(999);
  EXPECT_EQ(footer(), json({"PRODUCTION IS OFFLINE", "", "0 / 0"}));
  tick(1);
  EXPECT_EQ(footer(), json({"ON", "on", "3 / 0"}));
  // The server gone: offline at the next refresh, and while the link is
  // tried again and refused.
  server_.stop();
  ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
  for (int second = 0; second < 3; ++second) {
    SCOPED_TRACE(second);
    tick(1000);
    ASSERT_TRUE(waitForLinkClosed());
    EXPECT_EQ(footer(), json({"PRODUCTION IS OFFLINE", "", "3 / 0"}));
  }
}

TEST_F(Figures, HourRolloverClosesTheBucketAtTheFirstRecordOfANewHour) {
  start(localTime(16, 9, 58, 0));
  EXPECT_EQ(figures(), json({json::array(), json::array(), 9}));

  eval("recordServiceTime(1000)");
  EXPECT_EQ(figures(), json({{1000}, json::array(), 9}));

  // The first record after the hour turned counts in the hour that closes.
  tick(3 * 60 * 1000);
  eval("recordServiceTime(4000)");
  EXPECT_EQ(figures(), json({json::array(), {2500}, 10}));
  eval("updateFooter()");
  EXPECT_EQ(eval("return avgTimes.textContent"), "0 / 3");

  // A void serve in a new hour with an empty bucket only moves the hour.
  jump(60 * 60 * 1000);
  eval("recordServiceTime()");
  EXPECT_EQ(figures(), json({json::array(), {2500}, 11}));

  // Three hours without a record: one entry for the old bucket, none for the gap.
  eval("recordServiceTime(6000)");
  jump(3 * 60 * 60 * 1000);
  eval("recordServiceTime(2000)");
  EXPECT_EQ(figures(), json({json::array(), {2500, 4000}, 14}));

  // The same hour on the next day is no change of hour.
  eval("recordServiceTime(1000)");
  jump(24 * 60 * 60 * 1000);
  eval("recordServiceTime(3000)");
  EXPECT_EQ(figures(), json({{1000, 3000}, {2500, 4000}, 14}));
}

TEST_F(Figures, AStartAfterMidnightTakesHourZero) {
  start(localTime(16, 0, 30, 0));
  EXPECT_EQ(figures()[2], 0);
}

TEST_F(Figures, ClockShowsLocalTimeWithTwoDigitFields) {
  start(localTime(16, 9, 5, 3));
  EXPECT_EQ(eval("return clock.textContent"), "09:05:03");
  tick(1000);
  EXPECT_EQ(eval("return clock.textContent"), "09:05:04");
  // Across midnight.
  jump((14 * 3600 + 54 * 60 + 55) * 1000);
  EXPECT_EQ(eval("return clock.textContent"), "23:59:59");
  tick(1000);
  EXPECT_EQ(eval("return clock.textContent"), "00:00:00");
}

}  // namespace
}  // namespace kettlebay::testing
