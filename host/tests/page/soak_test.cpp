// A day of service in simulated time: about 300 orders an hour through the
// link, serves, voids, recalls, link drops, a snapshot, hour rollovers and a
// wall clock stepped an hour forward and back. Afterwards nothing is left
// behind: no stray timer, no stray element, no lost or doubled serve.
#include <map>
#include <numeric>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

constexpr int kOrdersPerHour = 300;
constexpr int64_t kHourMs = 3600 * 1000;

// Every order of hour h is served this long after it arrived.
int64_t service_ms(int hour) { return 30000 + 1000 * hour; }

// Hour 6 starts with a counted serve, which closes hour 5 with its time;
// every other hour starts with a void serve, which closes the hour with none.
bool is_void(int hour, int i) { return i % 20 == (hour == 6 ? 1 : 0); }

using Soak = LinkedPage;

TEST_F(Soak, ADayOfServiceLeavesNothingBehind) {
  startLinked(localTime(16, 0, 0, 0));
  const int skeleton_elements =
      eval("return document.body.querySelectorAll('*').length").get<int>();
  std::vector<std::string> served_since_snapshot;
  std::map<std::string, int> notices_expected;

  for (int hour = 0; hour < 24; ++hour) {
    SCOPED_TRACE("hour " + std::to_string(hour));
    tick(60 * 1000);
    for (int i = 0; i < kOrdersPerHour; ++i) {
      const std::string hash = "d" + std::to_string(hour) + "-" + std::to_string(i);
      server_.send(json{{"type", "order"},
                        {"orderId", hour * 1000 + i + 1},
                        {"orderHash", hash},
                        {"items",
                         {{"Burger", json::array({{{"modifiers", {"no onion"}}}})},
                          {"Fries", json::array({json::object(), json::object()})}}},
                        {"orderStatus", is_void(hour, i) ? "Void" : "Total"}}
                       .dump());
      served_since_snapshot.push_back(hash);
      ++notices_expected[hash];
    }
    ASSERT_TRUE(waitForPage("orders.length === " + std::to_string(kOrdersPerHour)));
    tick(service_ms(hour));

    const bool drop = hour == 7 || hour == 15;
    // The link after a drop may be tried within the second ticked below.
    const size_t links = server_.links().size();
    if (drop) {
      server_.close_links(false);
      ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
    }
    eval("for (let i = 0; i < " + std::to_string(kOrdersPerHour) + "; i++) serveBtn.click();");
    eval("recallBtn.click()");
    tick(1000);
    eval("recallBtn.click()");
    if (drop) {
      ASSERT_TRUE(tickUntilLinked(links + 1));
    }
    if (hour == 12) {
      // The server's word on the state: it holds the figures the display has.
      const json figures = eval("return [servedTimesThisHour, hourlyAverages, currentHour]");
      serverSends(json{{"type", "init"},
                       {"activeOrders", json::array()},
                       {"servedOrders", json::array()},
                       {"servedTimesThisHour", figures[0]},
                       {"hourlyAverages", figures[1]},
                       {"currentHour", figures[2]}});
      served_since_snapshot.clear();
    }
    if (hour == 20) {
      eval("__clock.setSystemTime(Date.now() + " + std::to_string(kHourMs) + ")");
      tick(5000);
      eval("__clock.setSystemTime(Date.now() - " + std::to_string(kHourMs) + ")");
    }
    // On to the next hour.
    const int64_t into_hour =
        eval("return Date.now() - " + localTime(16, 0, 0, 0)).get<int64_t>() - hour * kHourMs;
    ASSERT_LT(into_hour, kHourMs);
    tick(kHourMs - into_hour);
  }

  // Figures, by hand: hour 5 closes with hour 6's first time; every other
  // closed hour holds only its own service time.
  std::vector<double> hourly;
  for (int hour = 0; hour < 23; ++hour) hourly.push_back(service_ms(hour));
  hourly[5] = (286.0 * service_ms(5) + service_ms(6)) / 287.0;
  const json figures = eval(
      "return [servedTimesThisHour.length, servedTimesThisHour[0], "
      "hourlyAverages, currentHour]");
  EXPECT_EQ(figures[0], 286);
  EXPECT_EQ(figures[1], service_ms(23));
  ASSERT_EQ(figures[2].size(), hourly.size());
  for (size_t i = 0; i < hourly.size(); ++i)
    EXPECT_NEAR(figures[2][i].get<double>(), hourly[i], 1e-6) << "hour " << i;
  EXPECT_EQ(figures[3], 23);
  const double day = std::accumulate(hourly.begin(), hourly.end(), 0.0) / hourly.size();
  tick(1000);
  EXPECT_EQ(eval("return avgTimes.textContent"), std::to_string(service_ms(23) / 1000) + " / " +
                                                     std::to_string(std::lround(day / 1000)));

  // Nothing left behind.
  EXPECT_EQ(eval("return [orders.length, recalledOrder, __clock.countTimers()]"),
            json({0, nullptr, 1}));
  EXPECT_EQ(eval("return document.body.querySelectorAll('*').length"), skeleton_elements);
  // The history holds the latest 3,000 serves since the snapshot.
  served_since_snapshot.erase(served_since_snapshot.begin(), served_since_snapshot.end() - 3000);
  EXPECT_EQ(eval("return ordersHistory.map(o => o.orderId)"), json(served_since_snapshot));
  EXPECT_EQ(uncaughtErrors(), json::array());

  // Every serve reached the server once, over whichever link was open.
  const auto frames = [&] {
    size_t count = 0;
    for (const auto& link : server_.links()) count += link->received.size();
    return count;
  };
  ASSERT_TRUE(waitUntil("until the server has a notice of every serve",
                        [&] { return frames() >= notices_expected.size(); }));
  // And whatever the page sent after them, a second notice among it.
  receivedUpToNow();
  std::map<std::string, int> notices;
  for (const auto& link : server_.links())
    for (const std::string& text : link->received) ++notices[json::parse(text)["orderId"]];
  EXPECT_EQ(notices, notices_expected);
}

}  // namespace
}  // namespace kettlebay::testing
