// The all-day counts: what to make across the station's open orders, opened
// in the board's place by key or by tap, or pinned beside a wide board; the
// cards that hold an item marked from its row; and item lines marked done on
// the selected card, which leave the counts and outlive the page.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `rec(hash, num, items, status)` makes an order record; `items` maps a name
// to its entries, each a modifier list ([] for none). `rows()` reads the
// panel as [name, count] pairs, modifier rows indented by "  ".
constexpr const char* kHelpers = R"(
  const rec = (hash, num, items, status = 'Total') =>
      record({num, hash, items, runningSince: Date.now(), status});
  const rows = () => [...document.querySelectorAll('#allDay .all-day-item, #allDay .all-day-modifier')]
      .map(row => [(row.classList.contains('all-day-modifier') ? '  ' : '') +
                   row.querySelector('.all-day-name').textContent,
                   Number(row.querySelector('.all-day-count').textContent)]);
  const shown = id => getComputedStyle(document.getElementById(id)).display !== 'none';
  const card = n => ordersContainer.children[n];
  const lineAt = (n, i) => card(n).querySelectorAll('.order-item-line')[i];
  const held = () => [...ordersContainer.children].map(c => c.classList.contains('holds-item'));
  const done = n => [...card(n).querySelectorAll('.order-item-line.done')].map(l => l.textContent);
)";

// Five orders: fries with and without modifiers, a burger whose modifiers
// come in two orders, a void order that counts nothing, and one pending
// beyond the board's four cards.
constexpr const char* kFiveOrders = R"(
  rec('a', 1, {Fries: [[], ['large']], Burger: [['no onion', 'extra cheese']]}),
  rec('b', 2, {Burger: [['extra cheese', 'no onion'], []], Shake: [[]]}, 'Paid'),
  rec('v', 3, {Fries: [[], [], []]}, 'Void'),
  rec('c', 4, {Shake: [['vanilla']]}),
  rec('d', 5, {Fries: [[]], Soup: [[]]}))";

class AllDay : public LinkedPage {
 protected:
  json run(const std::string& body) { return eval(kHelpers + body); }

  void snapshot(const std::string& records) { LinkedPage::snapshot(run("return [" + records + "]")); }
};

TEST_F(AllDay, CountsTheOpenOrdersOpenedByKeyOrTapAndFollowsEveryChange) {
  startLinked();
  snapshot(kFiveOrders);
  // The key opens it in the board's place; the controls around stay.
  EXPECT_EQ(run("press('/'); await frame(); return [shown('allDay'), shown('ordersContainer'), "
                "['buttons', 'footer', 'clock', 'pendingBox', 'allDayBtn'].every(shown)]"),
            json({true, false, true}));
  EXPECT_EQ(run("return rows()"), json::parse(R"([
    ["Burger", 3], ["  extra cheese, no onion", 2],
    ["Fries", 3], ["  large", 1],
    ["Shake", 2], ["  vanilla", 1],
    ["Soup", 1]])"));

  // An update adds to it; a serve takes its order's items away.
  serverSends(json{{"type", "order"}, {"orderId", 4}, {"orderHash", "c"},
                   {"items", {{"Shake", json::array({{{"modifiers", {"vanilla"}}}})},
                              {"Fries", json::array({json::object(), json::object()})}}},
                   {"orderStatus", "Total"}});
  EXPECT_EQ(run("return rows()[0]"), json({"Fries", 5}));
  run("press('Enter'); await frame();");  // serves the first order, a
  EXPECT_EQ(run("return rows()"), json::parse(R"([
    ["Fries", 3], ["Burger", 2], ["  extra cheese, no onion", 1],
    ["Shake", 2], ["  vanilla", 1], ["Soup", 1]])"));

  // The key closes it; the touch control opens it, Escape closes it.
  EXPECT_EQ(run("press('/'); await frame(); const closed = [shown('allDay'), shown('ordersContainer')];"
                "tap(allDayBtn); await frame(); const opened = shown('allDay');"
                "press('Escape'); await frame(); return [closed, opened, shown('allDay')]"),
            json::parse("[[false, true], true, false]"));
}

TEST_F(AllDay, ATapOnARowMarksExactlyTheCardsThatHoldItForHalfAMinute) {
  startLinked();
  snapshot(kFiveOrders + std::string(", rec('e', 6, {Fries: [['large']]})"));
  // Fries: on cards a and d... d is the fifth order, beyond the board with e.
  run("press('/'); await frame();"
      "tap([...document.querySelectorAll('.all-day-item')].find(r => r.querySelector('.all-day-name').textContent === 'Fries'));"
      "await frame();");
  EXPECT_EQ(run("return [shown('allDay'), held(), heldNote.textContent]"),
            json::parse(R"([false, [true, false, false, false],
                            "Fries: 1 on the board, 2 waiting beyond it"])"));
  tick(29000);
  EXPECT_EQ(run("return held()"), json({true, false, false, false}));
  tick(1500);
  EXPECT_EQ(run("return [held(), shown('heldNote')]"), json::parse("[[false, false, false, false], false]"));

  // By keys: the panel numbers its first rows, and a card key picks one.
  EXPECT_EQ(run("press('/'); await frame(); const keys = [...document.querySelectorAll('.all-day-key')]"
                ".map(k => k.textContent); press('2'); await frame(); return [keys, held()]"),
            json::parse(R"([["1", "2", "3", "4"], [true, true, false, false]])"));  // Burger
  EXPECT_EQ(run("press('Escape'); await frame(); return held()"), json({false, false, false, false}));
}

TEST_F(AllDay, ATapMarksALineDoneOnlyOnTheSelectedCard) {
  startLinked();
  snapshot(kFiveOrders);
  // Card 2 (a burger with modifiers, a plain one, a shake) is not selected:
  // a tap on its line selects it and marks nothing.
  EXPECT_EQ(run("tap(lineAt(1, 1)); await frame(); return [selectedIndex, done(1)]"),
            json({1, json::array()}));
  // Now selected: a tap on a line marks it, a second tap unmarks, and a tap
  // on a line's modifiers marks that line.
  EXPECT_EQ(run("tap(lineAt(1, 1)); await frame();"
                "tap(lineAt(1, 2)); await frame(); tap(lineAt(1, 2)); await frame();"
                "tap(card(1).querySelector('.modifiers li')); await frame(); return done(1)"),
            json::parse(R"(["1 Burger", "1 Burger"])"));
  // A done line's modifiers are struck through with it.
  EXPECT_EQ(run("return getComputedStyle(lineAt(1, 0).nextElementSibling).textDecorationLine"),
            "line-through");
  // Done lines leave the counts.
  EXPECT_EQ(run("press('/'); await frame(); const r = rows(); press('/'); return r.slice(0, 2)"),
            json::parse(R"([["Fries", 3], ["  large", 1]])"));

  // An update that keeps the line keeps the mark; one that grows it ends it.
  const json shake = json::array({json::object()});
  serverSends(json{{"type", "order"}, {"orderId", 2}, {"orderHash", "b"}, {"orderStatus", "Paid"},
                   {"items", {{"Burger", json::array({{{"modifiers", {"extra cheese", "no onion"}}},
                                                     json::object()})},
                              {"Shake", shake}}}});
  EXPECT_EQ(run("await frame(); return done(1)"), json::parse(R"(["1 Burger", "1 Burger"])"));
  serverSends(json{{"type", "order"}, {"orderId", 2}, {"orderHash", "b"}, {"orderStatus", "Paid"},
                   {"items", {{"Burger", json::array({{{"modifiers", {"extra cheese", "no onion"}}},
                                                     json::object(), json::object()})},
                              {"Shake", shake}}}});
  EXPECT_EQ(run("await frame(); return done(1)"), json::parse(R"(["1 Burger"])"));
  // The host keeps the marks, beside the serves.
  EXPECT_EQ(run("return hostBridge.invoke('station.kept_done_lines', {}).then(l => l.map(m => [m.order, m.name]))"),
            json::parse(R"([["b", "Burger"]])"));

  // In the full view, a tap marks a line of the order shown.
  EXPECT_EQ(run("press('*'); await frame();"
                "tap([...document.querySelectorAll('#fullOrder .order-item-line')]"
                "    .find(l => l.textContent === '1 Shake')); await frame();"
                "return [...document.querySelectorAll('#fullOrder .order-item-line.done')].map(l => l.textContent)"),
            json::parse(R"(["1 Burger", "1 Shake"])"));
  // Serving the order ends its marks.
  run("press('Escape'); press('Enter'); await frame();");
  EXPECT_EQ(run("return hostBridge.invoke('station.kept_done_lines', {}).then(l => l.length)"), 0);
}

TEST_F(AllDay, PinnedBesideAWideBoardTheBoardStaysAndASecondTapClearsTheMarks) {
  startLinked(kLocalNoon, R"("AllDay": "pinned")");
  snapshot(kFiveOrders);
  // The fixed window is too narrow: the counts open in the board's place.
  EXPECT_EQ(run("await frame(); return [shown('allDay'), ordersContainer.children.length]"),
            json({false, 4}));
  fillScreen(1920, 1080);
  EXPECT_EQ(run(R"(await frame();
    const panel = allDay.getBoundingClientRect(), last = ordersContainer.lastElementChild.getBoundingClientRect();
    return [shown('allDay'), allDay.classList.contains('pinned'), ordersContainer.children.length,
            last.right <= panel.left, panel.right <= innerWidth, rows()[0]])"),
            json::parse(R"([true, true, 4, true, true, ["Burger", 3]])"));
  const std::string tapShake =
      "tap([...document.querySelectorAll('.all-day-item')].find(r => r.querySelector('.all-day-name').textContent === 'Shake'));"
      "await frame();";
  EXPECT_EQ(run(tapShake + "return [shown('allDay'), shown('ordersContainer'), held()]"),
            json::parse("[true, true, [false, true, false, true]]"));
  EXPECT_EQ(run(tapShake + "return held()"), json({false, false, false, false}));
}

TEST_F(AllDay, ThousandsOfLinesAndHundredsOfOrdersStayResponsiveAndMarkupIsText) {
  startLinked();
  // 300 orders, one of 5,000 distinct items, and names with markup.
  snapshot(R"(...Array.from({length: 300}, (_, i) => rec('o' + i, i, {'<b>Fries</b>': [[], ['<i>large</i>']]})),
              rec('big', 999, Object.fromEntries(Array.from({length: 5000}, (_, i) => ['Dish ' + i, [[]]]))))");
  const json panel = run(R"(const t = performance.now(); press('/'); await frame();
    return {ms: performance.now() - t, rows: document.querySelectorAll('.all-day-item, .all-day-modifier').length,
            first: rows().slice(0, 2), more: allDay.querySelector('.more-lines').textContent,
            markup: allDay.querySelectorAll('b, i').length})");
  EXPECT_EQ(panel["first"], json::parse(R"([["<b>Fries</b>", 600], ["  <i>large</i>", 300]])"));
  EXPECT_LE(panel["rows"].get<int>(), 150);
  EXPECT_EQ(panel["more"], "+" + std::to_string(5001 - 149) + " more items");
  EXPECT_EQ(panel["markup"], 0);
}

}  // namespace
}  // namespace kettlebay::testing
