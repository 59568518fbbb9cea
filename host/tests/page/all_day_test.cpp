// The all-day counts: what to make across the station's open orders, opened
// in the board's place by key or by tap, or pinned beside a wide board; the
// cards that hold an item marked from its row; and item lines marked done on
// the selected card, which leave the counts and outlive the page.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `total`: what the orders have in common unless a test says otherwise,
// "Total" and running from now. `rows()` reads the panel as [name, count]
// pairs, modifier rows indented by "  ".
constexpr const char* kHelpers = R"(
  const total = {status: 'Total', running: true};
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
  record({...total, num: 1, hash: 'a', items: {Fries: [[], ['large']], Burger: [['no onion', 'extra cheese']]}}),
  record({...total, num: 2, hash: 'b', items: {Burger: [['extra cheese', 'no onion'], []], Shake: [[]]}, status: 'Paid'}),
  record({...total, num: 3, hash: 'v', items: {Fries: [[], [], []]}, status: 'Void'}),
  record({...total, num: 4, hash: 'c', items: {Shake: [['vanilla']]}}),
  record({...total, num: 5, hash: 'd', items: {Fries: [[]], Soup: [[]]}}))";

class AllDay : public LinkedPage {
 protected:
  AllDay() { useHelpers(kHelpers); }

  void snapshot(const std::string& records) {
    LinkedPage::snapshot(run("return [" + records + "]"));
  }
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
  serverSends(json{{"type", "order"},
                   {"orderId", 4},
                   {"orderHash", "c"},
                   {"items",
                    {{"Shake", json::array({{{"modifiers", {"vanilla"}}}})},
                     {"Fries", json::array({json::object(), json::object()})}}},
                   {"orderStatus", "Total"}});
  EXPECT_EQ(run("return rows()[0]"), json({"Fries", 5}));
  // While the counts hide the board, the first Serve (key or button) shows
  // the board with its selection and serves nothing; the next one serves.
  const std::string board =
      "[shown('allDay'), ordersContainer.children.length, "
      "[...ordersContainer.children].findIndex(c => c.matches('.selected, .completed'))]";
  const size_t frames = received().size();
  EXPECT_EQ(run("press('Enter'); await frame(); return " + board), json::parse("[false, 4, 0]"));
  EXPECT_EQ(run("press('/'); await frame(); tap(serveBtn); await frame(); return " + board),
            json::parse("[false, 4, 0]"));
  EXPECT_EQ(receivedUpToNow().size(), frames);
  run("press('Enter'); press('/'); await frame();");  // serves the first order, a
  EXPECT_EQ(run("return rows()"), json::parse(R"([
    ["Fries", 3], ["Burger", 2], ["  extra cheese, no onion", 1],
    ["Shake", 2], ["  vanilla", 1], ["Soup", 1]])"));

  // The key closes it; the touch control opens it, shown open, and Escape
  // closes it.
  EXPECT_EQ(run("const open = () => [shown('allDay'), allDayBtn.classList.contains('open')];"
                "const before = open(); press('/'); await frame(); const closed = open();"
                "tap(allDayBtn); await frame(); const opened = open();"
                "press('Escape'); await frame(); return [before, closed, opened, open()]"),
            json::parse("[[true, true], [false, false], [true, true], [false, false]]"));
}

TEST_F(AllDay, ATapOnARowMarksExactlyTheCardsThatHoldItForHalfAMinute) {
  startLinked();
  snapshot(kFiveOrders +
           std::string(", record({...total, num: 6, hash: 'e', items: {Fries: [['large']]}})"));
  // Fries: on cards a and d... d is the fifth order, beyond the board with e.
  run("press('/'); await frame();"
      "tap([...document.querySelectorAll('.all-day-item')].find(r => "
      "r.querySelector('.all-day-name').textContent === 'Fries'));"
      "await frame();");
  EXPECT_EQ(run("return [shown('allDay'), held(), heldNote.textContent]"),
            json::parse(R"([false, [true, false, false, false],
                            "Fries: 1 on the board, 2 waiting beyond it"])"));
  tick(29000);
  EXPECT_EQ(run("return held()"), json({true, false, false, false}));
  tick(1500);
  EXPECT_EQ(run("return [held(), shown('heldNote')]"),
            json::parse("[[false, false, false, false], false]"));

  // By keys: the panel numbers its first rows, and a card key picks one.
  EXPECT_EQ(
      run("press('/'); await frame(); const keys = [...document.querySelectorAll('.all-day-key')]"
          ".map(k => k.textContent); press('2'); await frame(); return [keys, held()]"),
      json::parse(R"([["1", "2", "3", "4"], [true, true, false, false]])"));  // Burger
  EXPECT_EQ(run("press('Escape'); await frame(); return held()"),
            json({false, false, false, false}));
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
  serverSends(json{
      {"type", "order"},
      {"orderId", 2},
      {"orderHash", "b"},
      {"orderStatus", "Paid"},
      {"items",
       {{"Burger", json::array({{{"modifiers", {"extra cheese", "no onion"}}}, json::object()})},
        {"Shake", shake}}}});
  EXPECT_EQ(run("await frame(); return done(1)"), json::parse(R"(["1 Burger", "1 Burger"])"));
  serverSends(json{{"type", "order"},
                   {"orderId", 2},
                   {"orderHash", "b"},
                   {"orderStatus", "Paid"},
                   {"items",
                    {{"Burger", json::array({{{"modifiers", {"extra cheese", "no onion"}}},
                                             json::object(),
                                             json::object()})},
                     {"Shake", shake}}}});
  EXPECT_EQ(run("await frame(); return done(1)"), json::parse(R"(["1 Burger"])"));
  // The host keeps the marks, beside the serves.
  EXPECT_EQ(run("return hostBridge.invoke('station.kept_done_lines', {}).then(l => l.map(m => "
                "[m.order, m.name]))"),
            json::parse(R"([["b", "Burger"]])"));

  // In the full view, a tap marks a line of the order shown.
  EXPECT_EQ(run("press('*'); await frame();"
                "tap([...document.querySelectorAll('#fullOrder .order-item-line')]"
                "    .find(l => l.textContent === '1 Shake')); await frame();"
                "return [...document.querySelectorAll('#fullOrder .order-item-line.done')].map(l "
                "=> l.textContent)"),
            json::parse(R"(["1 Burger", "1 Shake"])"));
  // Serving the order ends its marks.
  run("press('Escape'); press('Enter'); await frame();");
  EXPECT_EQ(run("return hostBridge.invoke('station.kept_done_lines', {}).then(l => l.length)"), 0);
}

TEST_F(AllDay, PinnedBesideAWideBoardTheBoardStaysAndASecondTapClearsTheMarks) {
  startLinked(kLocalNoon, R"("AllDay": "pinned")");
  snapshot(kFiveOrders);
  // The fixed window is too narrow: the counts open in the board's place.
  EXPECT_EQ(run("await frame(); return [shown('allDay'), ordersContainer.children.length, "
                "shown('allDayBtn')]"),
            json({false, 4, true}));
  // Pinned, the control that would open and close them is not drawn.
  fillScreen(1920, 1080);
  EXPECT_EQ(run(R"(await frame();
    const panel = allDay.getBoundingClientRect(), last = ordersContainer.lastElementChild.getBoundingClientRect();
    return [shown('allDay'), allDay.classList.contains('pinned'), ordersContainer.children.length,
            last.right <= panel.left, panel.right <= innerWidth, rows()[0], shown('allDayBtn')])"),
            json::parse(R"([true, true, 4, true, true, ["Burger", 3], false])"));
  const std::string tapShake =
      "tap([...document.querySelectorAll('.all-day-item')].find(r => "
      "r.querySelector('.all-day-name').textContent === 'Shake'));"
      "await frame();";
  EXPECT_EQ(run(tapShake + "return [shown('allDay'), shown('ordersContainer'), held()]"),
            json::parse("[true, true, [false, true, false, true]]"));
  EXPECT_EQ(run(tapShake + "return held()"), json({false, false, false, false}));
}

// On a filled screen the recalled card reads its header in three parts, and
// beside the pinned counts it stands under them, over neither the counts nor
// a card; the counts still show whole items only.
TEST_F(AllDay, TheRecalledCardStandsUnderThePinnedCountsAndReadsItsHeaderApart) {
  startLinked(kLocalNoon, R"("AllDay": "pinned")");
  fillScreen(1920, 1080);
  snapshot(kFiveOrders);
  const std::string recalled = R"(
    const recalledCard = document.querySelector('#recalledOrder .recalled');
    const [left, center, right] = [...recalledCard.querySelector('.recalled-header').children].map(rect);
    const apart = (a, b) => a.bottom <= b.top || b.bottom <= a.top || a.right <= b.left || b.right <= a.left;
    const box = rect(recalledCard);
    return [center.left - left.right >= 8 && right.left - center.right >= 8,
            [...ordersContainer.children].every(c => apart(rect(c), box)), apart(rect(allDay), box),
            [...allDay.querySelectorAll('.all-day-group, .all-day-more')].every(g => inside(rect(g), rect(allDay)))];)";
  run("press('Enter'); press('Backspace'); await frame(); await frame();");
  EXPECT_EQ(run(recalled), json({true, true, true, true}));
}

// The pinned counts draw about as many rows as they held at their last fit:
// when the recalled card under them closes, they fill the room they get back.
TEST_F(AllDay, PinnedCountsFillTheRoomTheRecalledCardGivesBack) {
  startLinked(kLocalNoon, R"("AllDay": "pinned")");
  fillScreen(1920, 1080, 1.0);
  snapshot(R"(...Array.from({length: 60}, (_, i) => record({...total, num: i, hash: 'o' + i,
      items: {['Dish ' + i]: [[], ...Array.from({length: i % 4}, (_, m) => ['mod ' + m])]}})))");
  // How far the marker stands above the panel's foot, and the tallest item
  // drawn (one of three modifier rows): an item that fitted there would show.
  const std::string room = R"(await frame();
    const style = getComputedStyle(allDay), box = allDay.getBoundingClientRect();
    const groups = [...allDay.getElementsByClassName('all-day-group')];
    return {items: groups.length,
            free: box.bottom - parseFloat(style.paddingBottom) - rect(allDay.querySelector('.all-day-more')).bottom,
            tallest: Math.max(...groups.map(g => rect(g).bottom - rect(g).top))};)";
  const json before = run(room);
  run("press('Enter'); press('Backspace');");
  const json recalled = run(room);
  EXPECT_LT(recalled["items"].get<int>(), before["items"].get<int>())
      << "the recalled card takes room";
  run("press('Backspace');");
  const json after = run(room);
  EXPECT_GE(after["items"].get<int>(), before["items"].get<int>() - 1) << after;
  EXPECT_LT(after["free"].get<double>(), after["tallest"].get<double>()) << after;
}

TEST_F(AllDay, ThousandsOfLinesAndHundredsOfOrdersStayResponsiveAndMarkupIsText) {
  startLinked();
  // 300 orders, one of 5,000 distinct items, and names with markup.
  snapshot(
      R"(...Array.from({length: 300}, (_, i) => record({...total, num: i, hash: 'o' + i, items: {'<b>Fries</b>': [[], ['<i>large</i>']]}})),
              record({...total, num: 999, hash: 'big', items: Object.fromEntries(Array.from({length: 5000}, (_, i) => ['Dish ' + i, [[]]]))}))");
  const json panel = run(R"(const t = performance.now(); press('/'); await frame();
    return {ms: performance.now() - t, rows: document.querySelectorAll('.all-day-item, .all-day-modifier').length,
            first: rows().slice(0, 2), more: allDay.querySelector('.all-day-more').textContent,
            items: allDay.getElementsByClassName('all-day-group').length,
            markup: allDay.querySelectorAll('b, i').length})");
  EXPECT_EQ(panel["first"], json::parse(R"([["<b>Fries</b>", 600], ["  <i>large</i>", 300]])"));
  EXPECT_LE(panel["rows"].get<int>(), 150);
  EXPECT_EQ(panel["more"], "+" + std::to_string(5001 - panel["items"].get<int>()) + " more items");
  EXPECT_EQ(panel["markup"], 0);
}

// Sixty items, the i-th with i % 4 modifier lists, on screens where they do
// not all fit: each item shows whole with its modifier rows or not at all,
// no row is cut at the panel's edge, and a marker in view counts exactly the
// items left out, and names the label of the flagged one among them (the
// last, "Dish 8", of the fewest and last by name).
struct FitCase {
  const char* name;
  int width, height;  // 0: the fixed window
  double zoom;        // 0: the screen's own scale
  const char* settings;
};

void PrintTo(const FitCase& fit, std::ostream* out) { *out << fit.name; }

class AllDayFit : public AllDay, public ::testing::WithParamInterface<FitCase> {};

TEST_P(AllDayFit, ShowsWholeItemsAndCountsTheRestInView) {
  const FitCase& c = GetParam();
  startLinked(kLocalNoon, std::string(c.settings) + (*c.settings ? ", " : "") +
                              R"("Highlight": [{"label": "ALLERGY", "words": ["dish 8"]}])");
  if (c.width > 0) fillScreen(c.width, c.height, c.zoom > 0 ? std::optional(c.zoom) : std::nullopt);
  snapshot(R"(...Array.from({length: 60}, (_, i) => record({...total, num: i, hash: 'o' + i,
      items: {['Dish ' + i]: [[], ...Array.from({length: i % 4}, (_, m) => ['mod ' + m])]}})))");
  const json seen = run(R"(if (!allDay.classList.contains('pinned')) press('/');
    await frame();
    const style = getComputedStyle(allDay), box = allDay.getBoundingClientRect();
    const inner = {left: box.left + parseFloat(style.paddingLeft), top: box.top + parseFloat(style.paddingTop),
                   right: box.right - parseFloat(style.paddingRight), bottom: box.bottom - parseFloat(style.paddingBottom)};
    const groups = [...allDay.getElementsByClassName('all-day-group')];
    const marker = allDay.querySelector('.all-day-more');
    return {
      items: groups.length,
      whole: groups.every(g => g.children.length - 1 ===
                               Number(g.querySelector('.all-day-name').textContent.slice(5)) % 4),
      inside: [...allDay.querySelectorAll('.all-day-item, .all-day-modifier')].every(r => inside(rect(r), inner)),
      marker: marker && [marker.textContent, visible(marker, inner)]};)");
  EXPECT_GT(seen["items"].get<int>(), 3) << seen;
  EXPECT_LT(seen["items"].get<int>(), 60) << seen;
  EXPECT_EQ(seen["whole"], true) << seen;
  EXPECT_EQ(seen["inside"], true) << seen;
  EXPECT_EQ(seen["marker"], json({"+" + std::to_string(60 - seen["items"].get<int>()) +
                                      " more items \u00b7 ALLERGY",
                                  true}))
      << seen;
}

INSTANTIATE_TEST_SUITE_P(Screens, AllDayFit,
                         ::testing::Values(FitCase{"FixedWindow", 0, 0, 0, ""},
                                           FitCase{"Filled1920x1080Pinned", 1920, 1080, 0,
                                                   R"("AllDay": "pinned")"},
                                           FitCase{"Filled1920x1080Zoomed", 1920, 1080, 2.4, ""},
                                           FitCase{"FilledPortraitZoomed", 1080, 1920, 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kettlebay::testing
