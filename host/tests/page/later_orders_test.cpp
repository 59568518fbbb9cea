// Orders for later: an order whose release is still to come is held off
// the board and listed as upcoming, comes onto the board at its release as
// a new order does, is late from its due time, and says a late release
// once, even across a page started again.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

constexpr int64_t kMinute = 60000;

// `held()`: the upcoming list's rows, each [number, due, time left, and the
// status where it shows one], opened for the reading and closed again;
// `board()`: the board's tickets, each [number, due, late release, timer];
// `button()`: the corner's count, or null while it is hidden.
constexpr const char* kHelpers = R"(
  const textOf = (card, name) => card.querySelector('.' + name)?.textContent ?? null;
  const button = () => getComputedStyle(upcomingButton).display === 'none' ? null : upcomingButton.textContent;
  const held = async () => {
    if (button() === null) return [];
    press('u'); await frame();
    const rows = [...upcomingList.querySelectorAll('.upcoming-row')].map(row =>
        [...row.children].map(cell => cell.textContent));
    press('Escape'); await frame();
    return rows;
  };
  const board = () => [...ordersContainer.querySelectorAll('.order-card')].map(card =>
      [textOf(card, 'header-right'), textOf(card, 'due-time'), textOf(card, 'late-release'),
       textOf(card, 'footer-right')]);
)";

class LaterOrders : public LinkedPage {
 protected:
  LaterOrders() { useHelpers(kHelpers); }

  // The board's and the list's state now: {held, button, board}.
  json seen() { return run("return {held: await held(), button: button(), board: board()}"); }

  // Sends order `num` with the members `members` (a JavaScript object whose
  // times count from `t0`, the clock's start).
  void sendOrder(int num, const std::string& members, const std::string& status = "Total") {
    serverSendsUpdate("{num: " + std::to_string(num) +
                      (status.empty() ? "" : ", status: '" + status + "'") + ", ..." + members +
                      "}");
  }
};

struct Hold {
  const char* name;
  const char* members;  // the update's times, from `t0`, 12:00 on Wednesday 16 December
  const char* status;
  const char* move;   // what the clock does next: tick, jump or set back
  const char* first;  // what shows at once, as seen() reads it
  const char* then;   // and after the move
};

class Holds : public LaterOrders, public ::testing::WithParamInterface<Hold> {};

TEST_P(Holds, AnOrderIsHeldUntilItsReleaseAndTimedFromIt) {
  const Hold& c = GetParam();
  startLinked();
  sendOrder(1, c.members, c.status);
  EXPECT_EQ(seen(), json::parse(c.first));
  eval(c.move);
  EXPECT_EQ(seen(), json::parse(c.then));
}

const Hold kHolds[] = {
    {"due in 30 min, a second before its release", "{dueAt: t0 + 30 * 60000}", "",
     "__clock.tick(15 * 60000 - 1000)",
     R"({"held": [["1", "due 12:30", "in 15:00"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [["1", "due 12:30", "in 0:01"]], "button": "Upcoming 1", "board": []})"},
    {"due in 30 min, at its release", "{dueAt: t0 + 30 * 60000}", "", "__clock.tick(15 * 60000)",
     R"({"held": [["1", "due 12:30", "in 15:00"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [], "button": null, "board": [["1", "due 12:30", null, "0"]]})"},
    {"void, due in an hour", "{dueAt: t0 + 60 * 60000}", "Void", "__clock.tick(1000)",
     R"({"held": [["1", "due 13:00", "in 45:00", "Void"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [["1", "due 13:00", "in 44:59", "Void"]], "button": "Upcoming 1", "board": []})"},
    {"releaseAt given", "{dueAt: t0 + 30 * 60000, releaseAt: t0 + 5 * 60000}", "",
     "__clock.tick(5 * 60000)",
     R"({"held": [["1", "due 12:30", "in 5:00"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [], "button": null, "board": [["1", "due 12:30", null, "0"]]})"},
    {"released 30 s late", "{dueAt: t0 + 15 * 60000 - 30000}", "", "__clock.tick(1000)",
     R"({"held": [], "button": null, "board": [["1", "due 12:14", null, "30"]]})",
     R"({"held": [], "button": null, "board": [["1", "due 12:14", null, "31"]]})"},
    {"released 10 min late", "{dueAt: t0 + 5 * 60000}", "", "__clock.tick(1000)",
     R"({"held": [], "button": null, "board": [["1", "due 12:05", "RELEASED LATE 10:00", "600"]]})",
     R"({"held": [], "button": null, "board": [["1", "due 12:05", "RELEASED LATE 10:00", "601"]]})"},
    {"due tomorrow", "{dueAt: t0 + (24 + 6.5) * 3600000}", "", "__clock.tick(1000)",
     R"({"held": [["1", "due Thu 17 Dec 18:30", "in 30:15:00"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [["1", "due Thu 17 Dec 18:30", "in 30:14:59"]], "button": "Upcoming 1", "board": []})"},
    {"a bad dueAt", "{dueAt: '18:30', releaseAt: t0 + 60000}", "", "__clock.tick(1000)",
     R"({"held": [], "button": null, "board": [["1", null, null, "0"]]})",
     R"({"held": [], "button": null, "board": [["1", null, null, "1"]]})"},
    {"the clock jumps two hours on", "{dueAt: t0 + 30 * 60000}", "", "__clock.jump(2 * 3600000)",
     R"({"held": [["1", "due 12:30", "in 15:00"]], "button": "Upcoming 1", "board": []})",
     R"({"held": [], "button": null, "board": [["1", "due 12:30", "RELEASED LATE 105:00", "6300"]]})"},
    {"the clock is set an hour back", "{dueAt: t0 + 15 * 60000}", "",
     "__clock.setSystemTime(Date.now() - 3600000); __clock.tick(1000)",
     R"({"held": [], "button": null, "board": [["1", "due 12:15", null, "0"]]})",
     R"({"held": [], "button": null, "board": [["1", "due 12:15", null, "-3599"]]})"},
};

INSTANTIATE_TEST_SUITE_P(LaterOrders, Holds, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return test_case_name(info.param.name); });

TEST_F(LaterOrders, ABadTimeIsOneLineNamingTheOrderAndTheOrderShowsAtOnce) {
  startLinked();
  sendOrder(7, "{dueAt: '18:30'}");
  EXPECT_EQ(run("return board().map(c => c[0])"), json({"7"}));
  // JSON's 1e999 is a number past what a double holds.
  serverSends(std::string(R"({"type": "init", "currentHour": 12, "activeOrders": [{"orderNum": 8,
      "orderId": "h8", "items": {"Tea": [{}]}, "elapsed": 0, "runningSince": null, "served": false,
      "releaseAt": null, "dueAt": 1e999}]})"));
  EXPECT_EQ(run("return board().map(c => c[0])"), json({"8"}));
  EXPECT_EQ(consoleErrors(), (std::vector<std::string>{
                                 "Order 7: \"dueAt\" is string \"18:30\", not a time in "
                                 "milliseconds; the order is shown at "
                                 "once",
                                 "Order 8: \"dueAt\" is a number too large to hold, not a time in "
                                 "milliseconds; the order is "
                                 "shown at once",
                             }));
}

// A held order is on no count and reached by no key; an update changes its
// row; at its release it chimes as a new order and is the last on the
// board; a snapshot that no longer holds one takes its row away.
TEST_F(LaterOrders, AHeldOrderIsOnNoCountAndComesOnAtTheEndAsANewOrder) {
  startLinked(kLocalNoon, R"("Chime": "every")");
  sendOrder(1, "{}");
  tick(2000);
  sendOrder(2, "{dueAt: t0 + 20 * 60000}");
  sendOrder(3, "{dueAt: t0 + 40 * 60000}");
  sendOrder(4, "{}");
  const auto chimes = [&] { return soundsPlayed().size(); };
  EXPECT_EQ(chimes(), 2u) << "the first order, then the fourth: the held ones are not heard";
  EXPECT_EQ(run("press('ArrowRight'); await frame();"
                "const { paceFigures } = await import('/pace.js');"
                "const { lateAfterMs } = await import('/station-config.js');"
                "return [orders.map(o => o.orderNum), selectedIndex, paceFigures(orders, "
                "lateAfterMs).open, "
                "board().map(c => c[0]), button()]"),
            json::parse(R"([[1, 4], 1, 2, ["1", "4"], "Upcoming 2"])"));
  // An update moves the third order ahead of the second.
  sendOrder(3, "{dueAt: t0 + 18 * 60000}", "Paid");
  EXPECT_EQ(
      run("return held()"),
      json::parse(
          R"([["3", "due 12:18", "in 2:58", "Paid"], ["2", "due 12:20", "in 4:58", "Total"]])"));
  // The list opens by its button too, closes by it and by Escape, and a
  // serve with it open first shows the board.
  EXPECT_EQ(run("const open = () => getComputedStyle(upcomingList).display !== 'none' && "
                "getComputedStyle(ordersContainer).display === 'none';"
                "tap(upcomingButton); await frame(); const a = open();"
                "tap(upcomingButton); await frame(); const b = open();"
                "press('u'); await frame(); const c = open(); press('Escape'); await frame(); "
                "const d = open();"
                "press('u'); await frame(); press('Enter'); await frame();"
                "return [a, b, c, d, open(), orders.length]"),
            json::parse("[true, false, true, false, false, 2]"));
  // At 12:03 the third comes on at the end and chimes.
  tick(3 * kMinute);
  EXPECT_EQ(chimes(), 3u);
  EXPECT_EQ(run("return [orders.map(o => o.orderNum), button()]"),
            json::parse(R"([[1, 4, 3], "Upcoming 1"])"));
  // A snapshot without the second takes its row away; the button goes.
  snapshot(json::array({eval("return record({num: 1, items: {Fries: [[]]}, running: true})")}));
  EXPECT_EQ(run("return [orders.map(o => o.orderNum), button(), await held()]"),
            json::parse(R"([[1], null, []])"));
}

// A station that takes a longer lead in the middle of service brings the
// orders for later it now reaches onto the board at once, on time: the
// display did not let their release pass.
TEST_F(LaterOrders, ALongerLeadReloadedBringsTheOrdersItReachesOnTime) {
  startLinked();
  sendOrder(1, "{dueAt: t0 + 20 * 60000}");
  sendOrder(2, "{dueAt: t0 + 60 * 60000}");
  tick(60000);
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(server_.port()) + R"(, "ReleaseBeforeSeconds": 1800})");
  eval("window.dispatchEvent(new Event('kettlebay-reload'))");
  ASSERT_TRUE(waitForPage("orders.length === 1"));
  EXPECT_EQ(
      seen(),
      json::parse(R"({"held": [["2", "due 13:00", "in 29:00", "Total"]], "button": "Upcoming 1",
                                    "board": [["1", "due 12:20", null, "0"]]})"));
}

// On the flow board a late release's line in the header takes its room:
// the packing counts it, so that no part of the ticket runs past its
// column and every line of it is on the board or counted by a marker.
TEST_F(LaterOrders, ALateReleasesHeaderLineIsCountedByTheFlowBoard) {
  startLinked(kLocalNoon, R"("Layout": "flow")");
  sendOrder(1, "{dueAt: t0 + 5 * 60000}");
  serverSends(
      run("const t0 = " + kLocalNoon + R"(; return JSON.stringify({orderId: 2, orderHash: 'h2',
      dueAt: t0 + 5 * 60000, items: Object.fromEntries(Array.from({length: 40}, (_, i) => ['Dish ' + i, [{}]]))}))")
          .get<std::string>());
  const json parts = run(R"js(await frame();
    return [...ordersContainer.querySelectorAll('.order-card')].map(card => {
      const content = card.querySelector('.order-content');
      return [card.querySelector('.late-release')?.textContent ?? null,
              content.scrollHeight <= content.clientHeight + 1, rect(card).bottom <= rect(ordersContainer).bottom + 0.5];
    });)js");
  ASSERT_GE(parts.size(), 3u) << parts;
  for (const json& part : parts)
    EXPECT_EQ(part, json::parse(R"(["RELEASED LATE 10:00", true, true])")) << parts;
}

// An order promised for a time is late from it, whatever the station's
// late time says, on every mark of late: the card, the pace strip's count,
// the health file's.
TEST_F(LaterOrders, AnOrderWithADueTimeIsLateFromIt) {
  startLinked(kLocalNoon, R"("LateAfterSeconds": 60, "Look": "clear")");
  sendOrder(1, "{dueAt: t0 + 10 * 60000, releaseAt: t0}");  // on the board at once, due at 12:10
  sendOrder(2, "{}");
  const std::string late = R"(const { paceFigures } = await import('/pace.js');
      const { lateAfterMs } = await import('/station-config.js');
      return [[...ordersContainer.querySelectorAll('.order-card')].map(c => c.classList.contains('late')),
              paceFigures(orders, lateAfterMs).late])";
  EXPECT_EQ(run(late), json::parse("[[false, false], 0]"));
  tick(kMinute);
  EXPECT_EQ(run(late), json::parse("[[false, true], 1]"));
  tick(9 * kMinute - 1000);
  EXPECT_EQ(run(late), json::parse("[[false, true], 1]"));
  tick(1000);
  EXPECT_EQ(run(late), json::parse("[[true, true], 2]"));
  EXPECT_EQ(run("return document.querySelector('.order-card .late-word')?.textContent"), "LATE");
}

// The host keeps which orders came onto the board: a page started again
// in a new web process, and given the same order by the server's snapshot,
// marks its late release as before and says it no more.
TEST_F(LaterOrders, ALateReleaseIsNotSaidAgainByAPageStartedAgain) {
  startLinked();
  sendOrder(1, "{dueAt: t0 + 5 * 60000}");
  const std::string said =
      "const { lateReleaseCount } = await import('/releases.js'); return [lateReleaseCount(), "
      "board()[0]?.[2] ?? null, await hostBridge.invoke('station.kept_released', {})]";
  EXPECT_EQ(run(said),
            json::parse(R"([1, "RELEASED LATE 10:00", [{"order": "h1", "late": 600000}]])"));
  const json record = eval(
      "return {...orders[0], runningSince: Date.now() - 600000, elapsed: 0, lateRelease: "
      "undefined, "
      "timedFrom: undefined}");
  restartLinked();
  eval(kHelpers);
  jump(2 * kMinute);
  snapshot(json::array({record}));
  EXPECT_EQ(run(said),
            json::parse(R"([0, "RELEASED LATE 10:00", [{"order": "h1", "late": 600000}]])"));
  // Served, it is let go.
  run("press('Enter'); await frame();");
  EXPECT_EQ(run(said), json::parse("[0, null, []]"));
}

}  // namespace
}  // namespace kettlebay::testing
