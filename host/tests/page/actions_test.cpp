// Serve, Next and Recall in the real page, clicked as the cook clicks them.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// What the orders put on the board have in common: one Fries, running from
// now (record() gives order n the identity 'h' + n).
constexpr const char* kOrders = R"(
  const fries = {items: {Fries: [[]]}, running: true};
)";

// Each test sets the page's own globals (orders, selectedIndex) through run(), redraws with
// render(), clicks the real buttons through eval(), then reads the globals, the cards and the
// messages received back.
class Actions : public LinkedPage {
 protected:
  void SetUp() override {
    LinkedPage::SetUp();
    startLinked();
  }
  // GoogleTest constructs the fixture before it calls SetUp(), so the helpers are handed over
  // before startLinked() runs.
  Actions() { useHelpers(kOrders); }
  // Gives the selected index and one flag per card drawn. An order can be selected without having
  // a card: index 4 with four cards gives [4, [false, false, false, false]]. A finished order's
  // card may carry 'completed' instead of 'selected', so either class counts.
  json selection() {
    return eval(R"(return [selectedIndex,
        [...document.querySelectorAll('.order-card')].map(c => c.classList.contains('selected') ||
                                                               c.classList.contains('completed'))];)");
  }
};

// The index stays 0 here; -1 appears only after the last order on the board has been served.
TEST_F(Actions, DoNothingOnAnEmptyBoard) {
  eval("serveBtn.click(); nextBtn.click(); recallBtn.click();");
  EXPECT_EQ(eval("return [orders.length, selectedIndex, ordersHistory.length, recalledOrder, "
                 "document.getElementById('recalledOrder').style.display]"),
            json({0, 0, 0, nullptr, "none"}));
  EXPECT_EQ(consoleLines().back(), json({"log", "ordersHistory: []"}));
  EXPECT_EQ(soundsPlayed(), json::array());
  EXPECT_TRUE(receivedUpToNow().empty());
}

TEST_F(Actions, ServeRefusesAnUnfinishedOrderWithSoundAndFlash) {
  // The second order has no status set, which is what makes Serve refuse it; the finished first
  // one shows that the flash lands on the selected card alone.
  run("orders = [record({...fries, num: 1, status: 'Total'}), "
      "record({...fries, num: 2})]; selectedIndex = 1; render();");
  // Without this wait the click could come before the sound is ready to play.
  ASSERT_TRUE(waitForPage("__observed.soundsDecoded === 3"));
  const std::string flashing =
      "return [...document.querySelectorAll('.order-card')].map(c => "
      "c.classList.contains('flash-border'))";
  eval("serveBtn.click()");
  EXPECT_EQ(eval(flashing), json({false, true}));
  // Playback starts some time after the click returns, so its state is polled rather than read
  // once.
  ASSERT_TRUE(waitUntil("until the refusal plays", [&] {
    return soundsPlayed().size() == 1 && soundsPlayed()[0]["state"] == "playing";
  }));
  EXPECT_EQ(soundsPlayed()[0]["file"], "/denied.mp3");
  // The engine may hand back the volume as its media pipeline holds it, a
  // single-precision figure.
  EXPECT_NEAR(soundsPlayed()[0]["volume"].get<double>(), 0.2, 1e-6);

  // A second refusal while the sound plays starts it from the beginning again.
  tick(1000);
  eval("serveBtn.click()");
  // Each start adds an entry, so the restart shows as a second one playing from 0.
  ASSERT_EQ(soundsPlayed().size(), 2u);
  EXPECT_EQ(soundsPlayed()[1]["from"], 0);
  EXPECT_EQ(eval("return [orders.length, selectedIndex]"), json({2, 1}));
  // The flash ends 1800 ms after the first refusal.
  tick(799);
  // 1000 + 799 = 1799 ms after the first refusal. The second refusal does not prolong the flash,
  // or it would still be on at 1800 ms.
  EXPECT_EQ(eval(flashing), json({false, true}));
  tick(1);
  EXPECT_EQ(eval(flashing), json({false, false}));
  EXPECT_TRUE(receivedUpToNow().empty());
}

TEST_F(Actions, ServeRefusesSilentlyAnOrderWithoutACard) {
  // The board draws four cards, so index 4, the fifth order, is selected but not visible.
  run("orders = [1, 2, 3, 4, 5].map(n => record({...fries, num: n, status: 'Cooking'})); "
      "selectedIndex = 4; render();");
  // With the sounds decoded, silence after the click can only mean that none was started.
  ASSERT_TRUE(waitForPage("__observed.soundsDecoded === 3"));
  eval("serveBtn.click()");
  EXPECT_EQ(soundsPlayed(), json::array());
  EXPECT_EQ(eval("return [orders.length, document.querySelectorAll('.flash-border').length]"),
            json({5, 0}));
}

TEST_F(Actions, NextWalksEveryActiveOrderAndWraps) {
  // Six orders against four cards: the selection passes through indexes 4 and 5, where no card is
  // marked, before it returns to 0.
  run("orders = [1, 2, 3, 4, 5, 6].map(n => record({...fries, num: n, status: 'Total'})); "
      "selectedIndex = 0; render();");
  EXPECT_EQ(selection(), json({0, {true, false, false, false}}));
  for (int i = 0; i < 4; ++i) eval("nextBtn.click()");
  EXPECT_EQ(selection(), json({4, {false, false, false, false}}));
  eval("nextBtn.click()");
  EXPECT_EQ(selection(), json({5, {false, false, false, false}}));
  eval("nextBtn.click()");
  EXPECT_EQ(selection(), json({0, {true, false, false, false}}));

  // Serve works on the sixth although it has no card.
  for (int i = 0; i < 5; ++i) eval("nextBtn.click()");
  // Index 5 is served and five orders remain, so the selection falls back to 4, the new last
  // index.
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return [orders.map(o => o.orderNum), selectedIndex]"),
            json({{1, 2, 3, 4, 5}, 4}));
}

TEST_F(Actions, ServeTakesTheOrderOffAndKeepsTheSelectionInRange) {
  run("orders = [1, 2, 3, 4, 5].map(n => record({...fries, num: n, status: 'Paid'})); "
      "selectedIndex = 2; render();");
  tick(7000);
  eval("serveBtn.click()");
  // The selection keeps its index, not its order: with order 3 gone, index 2 now means order 4.
  // The served record is stopped (runningSince is null) with its 7000 ms kept in elapsed, and the
  // same figure joins the hour's times.
  EXPECT_EQ(eval("return [orders.map(o => o.orderNum), selectedIndex, ordersHistory.map(o => "
                 "[o.orderNum, o.served, o.elapsed, o.runningSince]), servedTimesThisHour]"),
            json({{1, 2, 4, 5}, 2, {{3, true, 7000, nullptr}}, {7000}}));
  EXPECT_EQ(receivedUpToNow().size(), 1u);

  // Serving the last selects the new last; serving the only order leaves -1.
  run("selectedIndex = 3; render();");
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return [orders.map(o => o.orderNum), selectedIndex]"), json({{1, 2, 4}, 2}));
  run("orders = [record({...fries, num: 8, status: 'Total'})]; selectedIndex = 0; render();");
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return [orders.length, selectedIndex, ordersContainer.children.length]"),
            json({0, -1, 0}));
}

TEST_F(Actions, ServingAVoidOrderCountsNoTimeButClosesTheHour) {
  run("orders = [record({...fries, num: 1, status: 'Void'})]; servedTimesThisHour = [4000]; "
      "render();");
  tick(60 * 60 * 1000);  // 13:00
  eval("serveBtn.click()");
  // The 4000 already collected becomes the closed hour's average and the list starts empty for
  // hour 13. The void order still enters the history, but its own 3600000 ms is in neither list.
  EXPECT_EQ(eval("return [orders.length, ordersHistory.length, servedTimesThisHour, "
                 "hourlyAverages, currentHour]"),
            json({0, 1, json::array(), {4000}, 13}));
  ASSERT_EQ(receivedUpToNow().size(), 1u);
  // The text is compared whole, so the order of the keys matters too. The void order's elapsed
  // time is still reported to the server.
  EXPECT_EQ(received()[0], R"({"type":"serve","orderId":"h1","orderHash":"h1","elapsed":3600000})");
}

TEST_F(Actions, RecallShowsTheLastServedOrderAndClosingRecordsItsTime) {
  run("orders = [record({...fries, num: 1, status: 'Void'}), "
      "record({...fries, num: 2, status: 'Total'})]; render();");
  tick(10000);
  // Serving the first order leaves index 0 selected, now order 2, so the second click needs no
  // Next between.
  eval("serveBtn.click(); serveBtn.click();");  // the void one, then order 2 after 10 s
  EXPECT_EQ(eval("return servedTimesThisHour"), json({10000}));

  // The && guards turn a missing order or card into null, so the same script can be read both
  // while a recall is shown and after it closes.
  const std::string recalled =
      R"(const card = document.querySelector('#recalledOrder .recalled');
         return [recalledOrder && recalledOrder.orderNum, recalledOrder && recalledOrder.status,
                 document.getElementById('recalledOrder').style.display,
                 card && card.querySelector('.footer-right').textContent];)";
  eval("recallBtn.click()");
  EXPECT_EQ(eval(recalled), json({2, "Recalled", "block", "10"}));
  // The recalled order is the history's own object, not a copy, so its status and running time
  // show up in the history as well.
  EXPECT_EQ(eval("return recalledOrder === ordersHistory[1]"), true);

  // While it is shown, Next does nothing.
  run("orders.push(record({...fries, num: 3, status: 'Total'}), "
      "record({...fries, num: 4, status: 'Total'})); render();");
  eval("nextBtn.click()");
  EXPECT_EQ(eval("return selectedIndex"), -1);

  tick(5000);
  eval("recallBtn.click()");  // close: records the time it had when recalled
  EXPECT_EQ(eval(recalled), json({nullptr, nullptr, "none", nullptr}));
  // The clock ran on from 10 s to 15 s while the order was shown, yet closing adds the 10000 it
  // had at recall; the 15000 stays in the record.
  EXPECT_EQ(eval("return [servedTimesThisHour, ordersHistory[1].elapsed, ordersHistory[1].status]"),
            json({{10000, 10000}, 15000, "Recalled"}));

  // Recalled again: the same record, running on from where closing paused it.
  eval("recallBtn.click()");
  EXPECT_EQ(eval(recalled), json({2, "Recalled", "block", "15"}));
  tick(2000);
  EXPECT_EQ(eval(recalled)[3], "17");
  eval("recallBtn.click()");
  // The second closing likewise adds 15000, the time at that recall, and not the 17000 reached
  // since.
  EXPECT_EQ(eval("return servedTimesThisHour"), json({10000, 10000, 15000}));
}

TEST_F(Actions, ServeStillServesWhileARecallIsShown) {
  run("orders = [record({...fries, num: 1, status: 'Total'}), "
      "record({...fries, num: 2, status: 'Paid'})]; render();");
  // Order 1 is served and recalled, then order 2 is served. The recall stays on order 1 although
  // order 2 is now the latest in the history, and of the three clicks only the two serves send a
  // message.
  eval("serveBtn.click(); recallBtn.click(); serveBtn.click();");
  EXPECT_EQ(
      eval("return [orders.length, ordersHistory.map(o => o.orderNum), recalledOrder.orderNum]"),
      json({0, {1, 2}, 1}));
  ASSERT_EQ(receivedUpToNow().size(), 2u);
}

// Recalling replaces the void look, and closing adds the 95000 ms that serving the void order had
// left out.
TEST_F(Actions, ARecalledVoidOrderShowsAsRecalledAndCountsOnClosing) {
  run("orders = [record({...fries, num: 1, status: 'Void'})]; render();");
  tick(95000);
  eval("serveBtn.click(); recallBtn.click();");
  EXPECT_EQ(eval(R"(const card = document.querySelector('.recalled');
      return [card.classList.contains('void'), card.querySelector('.footer-left').textContent,
              card.querySelector('.recalled-footer').style.backgroundColor];)"),
            json({false, "Recalled", "red"}));
  eval("recallBtn.click()");
  EXPECT_EQ(eval("return servedTimesThisHour"), json({95000}));
}

TEST_F(Actions, TheServedHistoryKeepsTheLatestThreeThousand) {
  // Served one by one, and handed over whole by a snapshot.
  EXPECT_EQ(run(R"(
    orders = Array.from({length: 3005}, (_, i) => record({...fries, num: i, status: 'Total'})); render();
    for (let i = 0; i < 3005; i++) serveBtn.click();
    return [ordersHistory.length, ordersHistory[0].orderNum, ordersHistory.at(-1).orderNum];)"),
            json({3000, 5, 3004}));
  serverSends(
      json{{"type", "init"}, {"servedOrders", eval(R"(return Array.from({length: 4000}, (_, i) =>
                        ({orderNum: i, orderId: 's' + i, items: {}, elapsed: 1, runningSince: null,
                          served: true, status: 'Paid'}));)")}});
  // The snapshot replaces the history and is cut in the same way: of 0 to 3999, the first 1000 go.
  EXPECT_EQ(eval("return [ordersHistory.length, ordersHistory[0].orderNum]"), json({3000, 1000}));
  // Recall still brings back the latest, and a late "Paid" of a kept one is
  // still known.
  serverSends(json{{"type", "order"},
                   {"orderId", 5},
                   {"orderHash", "s3999"},
                   {"items", json::object()},
                   {"orderStatus", "Paid"}});
  eval("recallBtn.click()");
  // The late order is matched by its orderHash, "s3999", against the kept record's orderId,
  // although its own orderId is 5. It therefore adds nothing to the board.
  EXPECT_EQ(eval("return [orders.length, recalledOrder.orderNum]"), json({0, 3999}));
}

}  // namespace
}  // namespace kettlebay::testing
