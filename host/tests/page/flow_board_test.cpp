// The flow board: tickets as tall as their lines, in columns in queue order,
// a ticket that does not fit continued at the top of the next column, one
// too long for the last cut there, and the rest waiting beyond the board;
// with everything that works on the grid.
#include <cairo.h>

#include <fstream>
#include <set>

#include "page_fixture.h"
#include "test_paths.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// The forty orders of the rush scenario (one to four dishes each, from the
// simulator's menu), as the server's records, running.
json rushOrders() {
  std::ifstream file(KETTLEBAY_RUSH_SCENARIO);
  json records = json::array();
  std::string line;
  while (std::getline(file, line)) {
    const nlohmann::ordered_json order = nlohmann::ordered_json::parse(line)["order"];
    records.push_back(json::parse(nlohmann::ordered_json{
        {"orderNum", order["number"]},
        {"orderId", order["hash"]},
        {"items", order["items"]},
        {"elapsed", order["age"]},
        {"served", false},
        {"status",
         order.value("status", "")}}.dump()));
  }
  return records;
}

// `parts()` reads every card on the board: its order's position, box,
// classes, header, and whether its footer has the timer (the ticket's last
// part) or says that the ticket goes on; `controls()` the boxes of
// what stands over or around the board; `tickets(n)` makes n orders of the
// rush scenario the active list.
constexpr const char* kHelpers = R"js(
  const parts = () => [...ordersContainer.getElementsByClassName('order-card')].map(card => ({
    position: card.position, box: rect(card), column: rect(card.parentNode),
    continued: card.classList.contains('continued'), selected: card.matches('.selected, .completed'),
    key: card.querySelector('.card-key') ? card.querySelector('.card-key').textContent : null,
    header: card.querySelector('.header-right').textContent, timer: card.querySelector('.order-footer .footer-right') !== null,
    goesOn: card.querySelector('.order-footer .continues-mark') !== null,
    cut: card.querySelector('.more-lines') ? card.querySelector('.more-lines').textContent : null,
    lines: [...card.querySelectorAll('.order-item-line')].filter(l => !l.classList.contains('cut-line')).map(l => {
      const m = l.nextElementSibling && l.nextElementSibling.classList.contains('modifiers') ? l.nextElementSibling : null;
      // The modifiers shown: a line taller than its part hides some.
      const shown = m ? [...m.children].filter(li => !li.classList.contains('cut-line')).map(rect) : [];
      return { line: rect(l), modifiers: shown.length === 0 ? null : {left: Math.min(...shown.map(r => r.left)),
               top: shown[0].top, right: Math.max(...shown.map(r => r.right)), bottom: shown.at(-1).bottom} };
    })}));
  const controls = () => ['buttons', 'footer', 'clock', 'pendingBox', 'cornerControls', 'heldNote', 'allDay', 'recalledOrder']
      .map(id => document.getElementById(id)).filter(e => e.style.display !== 'none' && getComputedStyle(e).display !== 'none')
      .flatMap(e => e.id === 'recalledOrder' ? [...e.children] : [e]).map(rect);
  const apart = (a, b) => a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5 || a.right <= b.left + 0.5 || b.right <= a.left + 0.5;
  const tickets = n => { orders = __rush.slice(0, n).map(o => ({...o, items: o.items, runningSince: Date.now()})); };
)js";

struct FlowScreen {
  const char* name;
  int width, height;  // 0: the fixed window
  int columns;
  const char* settings = "";  // further station settings
};

void PrintTo(const FlowScreen& screen, std::ostream* out) { *out << screen.name; }

class FlowBoard : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    start("");
  }
  void start(const std::string& settings) {
    writeStationConfig(
        R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": "1", "Layout": "flow")" +
        (settings.empty() ? "" : ", " + settings) + "}");
    useControlledClock(kUtcNoon);
    loadPage();
    eval("window.__rush = " + rushOrders().dump());
  }
  FlowBoard() { useHelpers(kHelpers); }

  // What the board shows, checked against its rules: every part inside its
  // column and the board, apart from every other part and every control;
  // every shown line whole with its modifiers inside its part; the first
  // part of a ticket unmarked and the next ones marked continued, the last
  // one alone with the timer and the others saying that the ticket goes on;
  // the tickets in queue order from the board's first, the first nine with
  // their keys; the pending count the orders not started on the board.
  // Returns the parts.
  json expectSound(const std::string& context) {
    SCOPED_TRACE(context);
    const json shown = run(
        R"js(await frame(); return {parts: parts(), controls: controls(), board: rect(ordersContainer),
                                 pending: pendingBox.style.display === 'none' ? 0 : Number(pendingCount.textContent),
                                 orders: orders.length};)js");
    const json& all = shown["parts"];
    const int start = all.empty() ? 0 : all[0]["position"].get<int>();
    int started = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      const json& part = all[i];
      SCOPED_TRACE("part " + std::to_string(i) + " of ticket " + part["position"].dump());
      EXPECT_TRUE(inside(part["box"], part["column"])) << part["box"] << part["column"];
      EXPECT_TRUE(inside(part["box"], shown["board"]));
      for (size_t j = i + 1; j < all.size(); ++j)
        EXPECT_TRUE(apart(part["box"], all[j]["box"])) << j;
      for (const json& control : shown["controls"])
        EXPECT_TRUE(apart(part["box"], control)) << control;
      for (const json& line : part["lines"]) {
        EXPECT_TRUE(inside(line["line"], part["box"]));
        if (!line["modifiers"].is_null()) {
          EXPECT_TRUE(inside(line["modifiers"], part["box"]));
        }
      }
      const bool first = i == 0 || all[i - 1]["position"] != part["position"];
      const bool last = i + 1 == all.size() || all[i + 1]["position"] != part["position"];
      EXPECT_EQ(part["continued"], !first);
      EXPECT_EQ(part["header"].get<std::string>().ends_with("cont."), !first) << part["header"];
      EXPECT_EQ(part["timer"], last);
      EXPECT_EQ(part["goesOn"], !last);
      if (first) {
        EXPECT_EQ(part["position"], start + started) << "tickets in queue order";
        ++started;
      }
      const int key = part["position"].get<int>() - start;
      EXPECT_EQ(part["key"], key < 9 ? json(std::to_string(key + 1)) : json(nullptr));
    }
    EXPECT_EQ(shown["pending"], shown["orders"].get<int>() - started);
    return all;
  }
};

class FlowScreens : public FlowBoard, public ::testing::WithParamInterface<FlowScreen> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    start(GetParam().settings);
  }
};

TEST_P(FlowScreens, PacksTheRushWholeInColumnsAndKeysTheFirstNine) {
  const FlowScreen& screen = GetParam();
  if (screen.width > 0) fillScreen(screen.width, screen.height);
  run("tickets(40); selectedIndex = 0; render();");
  const json parts = expectSound("forty orders");
  std::set<double> columns;
  for (const json& part : parts) columns.insert(part["column"]["left"].get<double>());
  EXPECT_EQ(columns.size(), size_t(screen.columns));

  // The card keys take the tickets they show (all nine, unless the board
  // starts fewer), and the selection's border shows on every part of a
  // continued ticket.
  std::set<int> keyed;
  for (const json& part : parts)
    if (!part["key"].is_null()) keyed.insert(part["position"].get<int>());
  EXPECT_GE(keyed.size(), 6u);
  for (int key = 1; key <= int(keyed.size()); ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    const json selected =
        run("press('" + std::to_string(key) +
            "'); await frame();"
            "return [selectedIndex, parts().filter(p => p.selected).map(p => p.position),"
            "parts().filter(p => p.position === selectedIndex).length]");
    EXPECT_EQ(selected[0], key - 1);
    EXPECT_EQ(selected[1], json(std::vector<int>(selected[2].get<int>(), key - 1)));
  }

  // A long order continued, and cut in the last column: its cut counts
  // exactly the lines it does not show.
  run("tickets(3); selectedIndex = 0; orders[1].items = Object.fromEntries(Array.from({length: "
      "300}, (_, i) =>"
      "['Dish ' + i, [i % 3 ? {} : {modifiers: ['no salt']}]])); render();");
  const json longOne = expectSound("an order of three hundred lines");
  int shownLines = 0;
  std::string cut;
  for (const json& part : longOne) {
    if (part["position"] != 1) continue;
    shownLines += part["lines"].size();
    if (!part["cut"].is_null()) cut = part["cut"];
  }
  EXPECT_GT(shownLines, 0);
  EXPECT_EQ(cut, "+" + std::to_string(300 - shownLines) + " more");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FlowScreens,
    ::testing::Values(FlowScreen{"1024x768", 0, 0, 3}, FlowScreen{"1920x1080", 1920, 1080, 4},
                      FlowScreen{"1080x1920_portrait", 1080, 1920, 3},
                      FlowScreen{"1024x768_clear", 0, 0, 3, R"("Look": "clear")"},
                      FlowScreen{"1920x1080_clear", 1920, 1080, 4, R"("Look": "clear")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowBoard, ShowsAtLeastTwiceTheGridsWholeTicketsAtEachSizeInEachLook) {
  // The whole tickets of the rush on each layout at each size: a ticket is
  // whole when every line of it shows, continued or not.
  const std::string count = R"js(
    tickets(40); render(); await frame(); await frame();
    const cards = [...ordersContainer.getElementsByClassName('order-card')];
    const cutOrders = new Set(cards.filter(c => c.querySelector('.more-lines')).map(c => c.position));
    return new Set(cards.map(c => c.position).filter(p => !cutOrders.has(p))).size;)js";
  // The page laid out as a station of `layout` in `look`.
  const auto station = [](const std::string& layout, const std::string& look) {
    return "const config = await import('/station-config.js');"
           "config.applyStationConfig({ServerIP: '127.0.0.1', ServerWSPort: 1, Layout: '" +
           layout + "', Look: '" + look +
           "'}, () => {}); (await import('/actions.js')).fitBoard();";
  };
  const struct { int width, height; } sizes[] = {{0, 0}, {1920, 1080}, {1080, 1920}};
  for (const auto& size : sizes) {
    if (size.width > 0) fillScreen(size.width, size.height);
    for (const char* look : {"classic", "clear"}) {
      SCOPED_TRACE(std::string(look) + " " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      const int flow = run(station("flow", look) + count).get<int>();
      const int grid = run(station("grid", look) + count).get<int>();
      std::printf("whole tickets of the rush at %dx%d, %s look: grid %d, flow %d\n", size.width,
                  size.height, look, grid, flow);
      EXPECT_GE(flow, 2 * grid);
    }
  }
  run(station("flow", "classic"));
}

TEST_F(FlowBoard, TapsKeysServeRecallAndTheFullViewWorkOnTickets) {
  fillScreen(1920, 1080);
  run("tickets(40); orders[4].items = Object.fromEntries(Array.from({length: 30}, (_, i) => ['Dish "
      "' + i, [{}]]));"
      "orders[4].status = undefined; selectedIndex = 0; render();");
  expectSound("before");
  // A tap on the second part of the continued ticket selects its order;
  // a tap on its line then marks that line done, on whichever part it is.
  EXPECT_EQ(run(R"js(await frame();
    const second = () => parts().findIndex(p => p.position === 4 && p.continued);
    const card = () => ordersContainer.getElementsByClassName('order-card')[second()];
    tap(card()); await frame();
    const ofIt = parts().filter(p => p.position === 4).length;
    const selected = [selectedIndex, ofIt > 1, parts().filter(p => p.selected).length === ofIt];
    tap(card().querySelector('.order-item-line')); await frame();
    return [selected, card().querySelectorAll('.order-item-line.done').length];)js"),
            json::parse("[[4, true, true], 1]"));
  // Serve refused: every part of the ticket flashes.
  EXPECT_TRUE(
      run("press('Enter'); const flashing = [...ordersContainer.querySelectorAll('.flash-border')];"
          "return flashing.length === parts().filter(p => p.position === 4).length &&"
          "flashing.every(c => c.position === 4)"));
  // Next goes on past the last ticket shown: the board shows the next page
  // of tickets, the selection on its first.
  EXPECT_EQ(run(R"js(await frame();
    const shown = new Set(parts().map(p => p.position)).size;
    for (let i = selectedIndex; i < shown; i++) press('ArrowRight');
    await frame();
    return [selectedIndex === shown, parts()[0].position === shown, parts()[0].selected];)js"),
            json::parse("[true, true, true]"));
  run("selectedIndex = 0; render();");

  // Recall: the recalled card stands at the foot of the last column, over
  // no ticket.
  run("orders[0].status = 'Total'; selectedIndex = 0; render(); press('Enter'); "
      "press('Backspace');");
  expectSound("a recall shown");
  EXPECT_EQ(run("return document.querySelector('#recalledOrder .recalled-footer "
                ".footer-left').textContent"),
            "Recalled");
  run("press('Backspace')");

  // The full view by a tap on a cut ticket's "+N more".
  EXPECT_EQ(
      run(R"js(tickets(2); orders[1].items = Object.fromEntries(Array.from({length: 200}, (_, i) => ['Dish ' + i, [{}]]));
    render(); await frame(); await frame();
    tap(ordersContainer.querySelector('.more-lines')); await frame();
    return [getComputedStyle(fullOrder).display, selectedIndex];)js"),
      json::parse(R"(["flex", 1])"));
}

TEST_F(FlowBoard, TheTickLeavesTheTicketsAsTheyAreAndHoldsTheirSeconds) {
  run("tickets(12); render(); await frame(); await frame(); window.__drawn = "
      "[...ordersContainer.getElementsByClassName('order-card')];");
  tick(3000);
  EXPECT_EQ(run(R"js(const now = [...ordersContainer.getElementsByClassName('order-card')];
    return [now.length === __drawn.length && now.every((card, i) => card === __drawn[i]),
            [...ordersContainer.querySelectorAll('.footer-right')].every(box => box.style.contain === 'strict')];)js"),
            json({true, true}));
}

TEST_F(FlowBoard, KeepsTheTicketsThatShowAsTheyWereAndRedrawsWhatChanged) {
  // A full board with orders waiting, and the first ticket at 8 seconds.
  run(R"js(tickets(40); orders[0].elapsed = 8000; render(); await frame();
    window.__drawn = [...ordersContainer.getElementsByClassName('order-card')];)js");
  const std::string kept =
      R"js([...ordersContainer.getElementsByClassName('order-card')].map(c => __drawn.indexOf(c)))js";
  // A new order waits beyond the board: every ticket stays as it was, and
  // its seconds run on, past 9 into 10 (a text of another shape).
  EXPECT_EQ(run("orders.push({...__rush[0], orderId: 'one more', runningSince: Date.now()});"
                "render(); await frame(); return " +
                kept + ".every((k, i) => k === i)"),
            true);
  tick(3000);
  EXPECT_EQ(run("return ordersContainer.querySelector('.footer-right').textContent"), "11");
  // A change to the second ticket's lines redraws that ticket; the first
  // stays; and the board still keeps its rules.
  EXPECT_EQ(
      run(R"js(await frame(); const first = ordersContainer.getElementsByClassName('order-card')[0];
    orders[1].items = {'Tomato Soup': [{}, {}, {}]}; render(); await frame();
    const cards = [...ordersContainer.getElementsByClassName('order-card')];
    const second = cards.find(c => c.position === 1);
    return [cards[0] === first, __drawn.includes(second), second.querySelector('.order-item-line').textContent];)js"),
      json({true, false, "3 Tomato Soup"}));
  expectSound("after a change");
}

TEST_F(FlowBoard, TheTicketsOfTheNextPagesAreMeasuredAheadSoThatTurningToThemMeasuresNone) {
  // How many tickets the keys' redraws measure, as they turn the board to
  // its next page and to the one after it.
  const std::string turnTwice = R"js(
    const measured = [];
    const watch = new MutationObserver(list => list.forEach(change => {
      if (change.target.classList.contains('flow-measure')) measured.push(...change.addedNodes);
    }));
    watch.observe(document.body, {childList: true, subtree: true});
    const first = () => parts()[0].position;
    for (const page of [1, 2]) {
      const before = first();
      while (first() === before) { press('ArrowRight'); }
    }
    await frame();
    watch.disconnect();
    return [first() > 0, measured.length];)js";
  // Tickets never measured: the turns measure them.
  run("tickets(40); orders.forEach(o => { o.items = structuredClone(o.items); }); "
      "selectedIndex = 0; render(); await frame();");
  const json unmeasured = run(turnTwice);
  EXPECT_EQ(unmeasured[0], true);
  EXPECT_GT(unmeasured[1], 0);
  // Once the first page's frame is painted, the next pages' tickets are
  // measured while the page is idle: the same turns measure none.
  run("tickets(40); selectedIndex = 0; render(); await frame();");
  tick(100);
  EXPECT_EQ(run(turnTwice), json({true, 0}));
}

class PinnedFlowBoard : public FlowBoard {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    start(R"("AllDay": "pinned")");
  }
};

TEST_F(PinnedFlowBoard, TheCountsTakeTheirStripAndTheRecalledCardStandsUnderThem) {
  fillScreen(1920, 1080);
  run("tickets(40); orders[0].status = 'Total'; selectedIndex = 0; render(); press('Enter'); "
      "press('Backspace');");
  // expectSound checks every part against the counts' panel and the
  // recalled card, which must not cover each other either.
  const json parts = expectSound("pinned, a recall shown");
  std::set<double> columns;
  for (const json& part : parts) columns.insert(part["column"]["left"].get<double>());
  EXPECT_EQ(columns.size(), 3u);
  EXPECT_TRUE(run(
      "const [panel, card] = [rect(allDay), rect(document.querySelector('.recalled'))];"
      "return apart(panel, card) && card.right <= innerWidth && card.left >= innerWidth - 340"));
  // A row picked on the counts marks every part of the tickets holding it.
  EXPECT_TRUE(run(R"js(tap(document.querySelector('.all-day-item')); await frame();
    const held = [...ordersContainer.querySelectorAll('.holds-item')];
    const positions = new Set(held.map(c => c.position));
    return held.length > 0 && [...positions].every(position =>
        parts().filter(p => p.position === position).length === held.filter(c => c.position === position).length);)js"));
  expectSound("an item marked, its note shown");
}

}  // namespace
}  // namespace kettlebay::testing

namespace kettlebay::testing {
namespace {

TEST_F(FlowBoard, ALineTallerThanAColumnGoesOnAtItsModifiersAndIsCutOnlyWhereThePageEnds) {
  // A pizza of 120 toppings, then a tea, on one ticket: taller than the
  // three columns of the window.
  run("tickets(2); selectedIndex = 0; orders[0].items = {Pizza: [{modifiers: Array.from({length: "
      "120},"
      "(_, i) => 'topping ' + i)}], Tea: [{}]}; render();");
  expectSound("a line of 120 modifiers");
  const json seen = run(R"js(await frame();
    return [...ordersContainer.getElementsByClassName('order-card')].filter(c => c.position === 0).map(card => {
      const box = rect(card);
      const modifiers = [...card.querySelectorAll('.modifiers li')];
      return {lines: [...card.querySelectorAll('.order-item-line')].map(l => l.textContent),
              modifiers: modifiers.map(li => li.textContent),
              inside: modifiers.every(li => inside(rect(li), box) && !li.classList.contains('cut-line')),
              continued: card.classList.contains('continued'),
              marker: card.querySelector('.more-lines') && card.querySelector('.more-lines').textContent};
    });)js");
  ASSERT_GE(seen.size(), 3u) << seen;
  // Topping after topping, part after part, each part's name marked where
  // it goes on from the one before; nothing cut mid-text.
  int next = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].dump());
    EXPECT_EQ(seen[i]["continued"], i > 0);
    EXPECT_EQ(seen[i]["lines"][0], i == 0 ? "1 Pizza" : "1 Pizza cont.");
    EXPECT_TRUE(seen[i]["inside"]);
    for (const json& modifier : seen[i]["modifiers"]) {
      EXPECT_EQ(modifier, "topping " + std::to_string(next++));
    }
    EXPECT_EQ(seen[i]["marker"].is_null(), i + 1 < seen.size()) << "only the page's end cuts it";
  }
  EXPECT_LT(next, 120) << "the three columns hold every topping: the case is not tried";
  EXPECT_EQ(seen.back()["marker"], "+" + std::to_string(120 - next + 1) + " more")
      << "the toppings left and the tea";
  // The full view shows the line whole.
  EXPECT_EQ(run("press('*'); await frame(); return document.querySelectorAll('#fullOrder "
                ".modifiers li').length"),
            120);
}

}  // namespace
}  // namespace kettlebay::testing
