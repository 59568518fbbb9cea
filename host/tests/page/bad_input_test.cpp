// Input the production server should never send, and far more of it than it
// would: the page keeps drawing, keeps answering clicks, and loses no serve.
#include <chrono>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

json good_update(int number, const std::string& status) {
  return {{"type", "order"},
          {"orderId", number},
          {"orderHash", "good-" + std::to_string(number)},
          {"items", {{"Fries", json::array({json::object()})}}},
          {"orderStatus", status}};
}

using BadInput = LinkedPage;

TEST_F(BadInput, MalformedHugeAndDeepFramesLeaveTheGoodOrdersWorking) {
  startLinked();
  serverSends(good_update(1, "Total"));

  const std::string deep_list = std::string(100000, '[') + std::string(100000, ']');
  const std::string deep_object = [] {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "{\"a\":";
    return text + "1" + std::string(50000, '}');
  }();
  const json wrong_everything = {
      {"type", 5},
      {"orderId", json::array({1})},
      {"orderHash", json::object()},
      {"items", json::object({{"x", 5}, {"y", "z"}, {"w", json::array({1, "a", nullptr})}})},
      {"orderStatus", json::array()}};
  const json wrong_snapshot_members = {
      {"type", "init"},           {"activeOrders", "all"},
      {"servedOrders", 3},        {"servedTimesThisHour", json::object()},
      {"hourlyAverages", "none"}, {"currentHour", "noon"}};
  const std::string frames[] = {
      "{",
      std::string("\0\1\2", 3),
      "[1, 2, 3]",
      "true",
      std::string(10 * 1024 * 1024, 'x'),  // 10 MB, not JSON
      json{{"type", "order"},
           {"orderId", 2},
           {"orderHash", "big"},
           {"items", {{std::string(10 * 1024 * 1024, 'B'), json::array({json::object()})}}}}
          .dump(),  // 10 MB name
      deep_list,
      deep_object,
      wrong_everything.dump(),
      wrong_snapshot_members.dump(),
  };
  for (const std::string& frame : frames) {
    SCOPED_TRACE(frame.substr(0, 40));
    serverSends(frame);
    EXPECT_EQ(uncaughtErrors(), json::array());
  }
  // The snapshot of wrong members emptied the board; records missing fields
  // come next, between good ones.
  serverSends(json{{"type", "init"},
                   {"activeOrders",
                    {{{"orderNum", 7}, {"orderId", "r7"}, {"status", "Total"}},
                     json::object(),
                     {{"orderId", "r8"}, {"items", {{"Tea", json::array({json::object()})}}}},
                     {{"orderNum", 9}, {"orderId", "r9"}, {"items", nullptr}, {"status", "Paid"}}}},
                   {"servedOrders", {{{"orderId", "s1"}}, json::object()}}});
  serverSends(good_update(3, "Paid"));
  EXPECT_EQ(eval(R"(return [...document.querySelectorAll('#ordersContainer .order-card')]
                        .map(c => c.querySelector('.header-right').textContent);)"),
            json({"7", "", "", "9"}));
  EXPECT_EQ(eval("return pendingCount.textContent"), "1");

  // Serve, Next and Recall all still work on this state.
  eval("serveBtn.click(); recallBtn.click(); recallBtn.click(); nextBtn.click(); nextBtn.click();");
  eval("nextBtn.click(); serveBtn.click();");
  tick(5000);
  EXPECT_EQ(uncaughtErrors(), json::array());
  ASSERT_EQ(receivedUpToNow().size(), 2u);
  EXPECT_EQ(json::parse(received()[0])["orderId"], "r7");
  EXPECT_EQ(json::parse(received()[1])["orderId"], "good-3");
}

TEST_F(BadInput, AMinuteOfAThousandMessagesASecondLosesAndDoublesNoServe) {
  startLinked();
  // A thousand messages a second for 60 s, sent every 10 ms to keep up with
  // the clock: order updates over a pool of identities with changing
  // statuses, and now and then something broken.
  struct Flood {
    WsTestServer* server;
    gint64 start = g_get_monotonic_time();
    int sent = 0;
  } flood{&server_};
  const guint source = g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* flood = static_cast<Flood*>(data);
        static const char* statuses[] = {"Total", "Paid", "Void", "Cooking"};
        const int due = static_cast<int>((g_get_monotonic_time() - flood->start) / 1000);
        for (; flood->sent < due; ++flood->sent) {
          const int n = flood->sent;
          if (n % 97 == 0) {
            flood->server->send("{broken");
            continue;
          }
          json update = good_update(1000 + n % 300, statuses[(n / 300) % 4]);
          if (n % 13 == 0) update["items"]["Shake"] = json::array({{{"modifiers", {"oat"}}}});
          flood->server->send(update.dump());
        }
        return G_SOURCE_CONTINUE;
      },
      &flood);

  int clicks = 0;
  double slowest_ms = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    pump(200);
    const auto before = std::chrono::steady_clock::now();
    eval("serveBtn.click(); nextBtn.click();");
    slowest_ms = std::max(slowest_ms, std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - before)
                                          .count());
    ++clicks;
  }
  g_source_remove(source);
  std::printf("flood: %d messages sent, %d clicks, slowest click round trip %.1f ms\n", flood.sent,
              clicks, slowest_ms);
  // A click is answered while the flood runs: a frozen page never answers.
  // How fast is the benchmark's to say (click_to_frame_after_burst_ms).
  EXPECT_LT(slowest_ms, stuck_ms());

  ASSERT_TRUE(waitForPage("__observed.messagesHandled >= " + std::to_string(flood.sent)));
  EXPECT_EQ(uncaughtErrors(), json::array());
  // Every serve reached the server exactly once, in order.
  const json served = eval("return ordersHistory.map(o => o.orderId)");
  json notices = json::array();
  for (const std::string& text : receivedUpToNow()) notices.push_back(json::parse(text)["orderId"]);
  EXPECT_GT(served.size(), 10u);
  EXPECT_EQ(notices, served);
}

// A fault in the tick's work (here a card's refresher that throws, as a bad
// value in a record would) is said once a minute at most; the tick goes on,
// the clock with it, and the host keeps hearing that the page answers, so
// that its keeper never starts the page again for it.
using TickFault = LoadedPage;

TEST_F(TickFault, IsSaidOnceAMinuteAndTheTickGoesOnTellingTheHost) {
  ASSERT_TRUE(waitUntil("until the page is up", [&] { return aliveHeard_ > 0; }));
  eval("cardRefreshers.push(() => { throw new TypeError('a bad value'); })");
  const json clock = eval("return clock.textContent");
  const int heard = aliveHeard_;
  tick(3000);
  ASSERT_TRUE(waitUntil("until the host has heard three more ticks",
                        [&] { return aliveHeard_ >= heard + 3; }));
  EXPECT_NE(eval("return clock.textContent"), clock) << "the clock stopped with the fault";
  const auto said = [this] {
    int lines = 0;
    for (const std::string& line : consoleErrors()) {
      if (line ==
          "the tick could not refresh the cards' times: TypeError: a bad value "
          "(said once a minute at most)") {
        ++lines;
      }
    }
    return lines;
  };
  EXPECT_EQ(said(), 1);
  tick(60000);
  EXPECT_EQ(said(), 2) << "a minute on, said again";
  EXPECT_EQ(uncaughtErrors(), json::array());
}

}  // namespace
}  // namespace kettlebay::testing
