// What Serve takes is on screen: every board but the fixed window's grid
// shows the page of cards or tickets that holds the selection, and says
// which; the fixed grid lets the selection stand beyond its four cards.
// And a key that a recall holds says so.
#include <algorithm>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// Sixty orders of three lines, each one Serve serves; `walk(key, steps)`
// presses `key` `steps` times and reads the board before each press: the
// selection, whether its card is drawn and alone marked, the page mark, and
// the board's first and last order.
constexpr const char* kHelpers = R"js(
  orders = Array.from({length: 60}, (_, i) => record({num: i + 1, hash: 'h' + i, running: true,
      items: {Tea: [[]], Cake: [['no cream']], Soup: [[]]}, status: 'Total'}));
  selectedIndex = 0; render();
  window.drawn = () => [...ordersContainer.getElementsByClassName('order-card')].map(c => c.position);
  window.now = () => {
    const cards = drawn(), marked = [...ordersContainer.querySelectorAll('.selected, .completed')];
    return {selected: selectedIndex, drawn: cards.includes(selectedIndex),
            marked: marked.length > 0 && marked.every(c => c.position === selectedIndex),
            page: boardPage.textContent, first: Math.min(...cards), last: Math.max(...cards),
            pending: pendingBox.style.display === 'none' ? 0 : Number(pendingCount.textContent)};
  };
  window.walk = (key, steps) => { const seen = []; for (let i = 0; i < steps; i++) { seen.push(now()); press(key); } return seen; };
)js";

struct Board {
  const char* name;
  int width, height;  // 0: the fixed window
  const char* layout;
};

void PrintTo(const Board& board, std::ostream* out) { *out << board.name; }

class FollowsSelection : public PageTest, public ::testing::WithParamInterface<Board> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    writeStationConfig(
        std::string(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": "1", "Layout": ")") +
        GetParam().layout + "\"}");
    useControlledClock(kUtcNoon);
    loadPage();
    if (GetParam().width > 0) fillScreen(GetParam().width, GetParam().height);
  }
};

TEST_P(FollowsSelection, TheBoardShowsThePageThatHoldsTheSelectionAndServeTakesOnlyADrawnOrder) {
  // Next through every order and round to the first again, then Previous
  // round the other way.
  const json seen =
      eval(std::string(kHelpers) + "return [...walk('ArrowRight', 61), ...walk('ArrowLeft', 61)];");
  ASSERT_EQ(seen.size(), 122u);
  bool paged = false;
  for (size_t i = 0; i < seen.size(); ++i) {
    const json& step = seen[i];
    SCOPED_TRACE("step " + std::to_string(i) + ": " + step.dump());
    EXPECT_TRUE(step["drawn"]) << "the selected order has its card";
    EXPECT_TRUE(step["marked"]);
    const int first = step["first"].get<int>(), last = step["last"].get<int>();
    EXPECT_EQ(step["pending"], 60 - (last + 1)) << "the orders beyond the page";
    EXPECT_EQ(step["page"],
              std::to_string(first + 1) + "\u2013" + std::to_string(last + 1) + " of 60");
    if (step["selected"] == 0) {
      EXPECT_EQ(first, 0) << "back on the first page with the selection";
    }
    paged = paged || first > 0;
  }
  EXPECT_TRUE(paged) << "the selection took the board beyond its first page";

  // Serve takes the order whose card is marked.
  const json served = eval(R"js(for (let i = 0; i < 17; i++) press('ArrowRight');
      const marked = ordersContainer.querySelector('.completed').position;
      const id = orders[marked].orderId;
      press('Enter');
      return [id, pendingServes.at(-1).orderId, now().drawn];)js");
  EXPECT_EQ(served[0], served[1]);
  EXPECT_TRUE(served[2]) << "the order after the served one is drawn";
}

INSTANTIATE_TEST_SUITE_P(Boards, FollowsSelection,
                         ::testing::Values(Board{"FlowInTheWindow", 0, 0, "flow"},
                                           Board{"GridFilled1920x1080", 1920, 1080, "grid"},
                                           Board{"FlowFilled1920x1080", 1920, 1080, "flow"},
                                           Board{"GridPortrait", 1080, 1920, "grid"},
                                           Board{"FlowPortrait", 1080, 1920, "flow"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tickets taller than a column among short ones: one is cut at the foot of
// a page now and then. Every line of every ticket is on some page, and the
// selected ticket is never the cut one: its page shows it from its top,
// with nothing of it cut.
class CutTickets : public FollowsSelection {};

TEST_P(CutTickets, ATicketCutAtAPagesFootStartsTheNextOneAndIsWholeWhenSelected) {
  const json seen = eval(R"js(
      orders = Array.from({length: 40}, (_, i) =>
          record({num: i + 1, lines: i % 4 === 3 ? 40 : 3, status: 'Total', running: true}));
      selectedIndex = 0; render();
      const shown = orders.map(() => new Set());
      const selectedCut = [], cutOnAPage = [];
      for (let step = 0; step < orders.length; step++) {
        const cards = [...ordersContainer.getElementsByClassName('order-card')];
        for (const card of cards) {
          for (const line of card.querySelectorAll('.order-item-line:not(.cut-line)')) shown[card.position].add(line.textContent);
          if (card.querySelector('.more-lines')) cutOnAPage.push(card.position);
        }
        const selected = cards.filter(card => card.position === selectedIndex);
        if (selected.length === 0 || selected.some(card => card.querySelector('.more-lines')) ||
            selected[0].classList.contains('continued')) {
          selectedCut.push(selectedIndex);
        }
        press('ArrowRight');
      }
      return {missing: orders.map((order, i) => Object.keys(order.items).length - shown[i].size)
                  .flatMap((n, i) => n > 0 ? [[i, n]] : []),
              selectedCut, cutOnAPage: [...new Set(cutOnAPage)]};)js");
  EXPECT_EQ(seen["missing"], json::array()) << "[ticket, lines on no page]";
  EXPECT_EQ(seen["selectedCut"], json::array())
      << "selected tickets not shown from their top, whole";
  EXPECT_FALSE(seen["cutOnAPage"].empty()) << "no page cut a ticket: the case is not tried";
}

INSTANTIATE_TEST_SUITE_P(FlowBoards, CutTickets,
                         ::testing::Values(Board{"FlowInTheWindow", 0, 0, "flow"},
                                           Board{"FlowFilled1920x1080", 1920, 1080, "flow"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A snapshot follows every reconnect: the selection stays on its order, on
// its page, and Serve after it takes what the cook had selected.
class SnapshotOnALaterPage : public LinkedPage {};

TEST_F(SnapshotOnALaterPage, KeepsTheSelectionOnItsOrderAndItsPage) {
  startLinked(kLocalNoon, R"("Layout": "flow")");
  fillScreen(1920, 1080);
  json records = json::array();
  for (int i = 1; i <= 60; ++i) {
    records.push_back({{"orderNum", i},
                       {"orderId", "h" + std::to_string(i)},
                       {"items", {{"Tea", {json::object()}}, {"Soup", {json::object()}}}},
                       {"elapsed", 0},
                       {"runningSince", nullptr},
                       {"served", false},
                       {"status", "Total"}});
  }
  snapshot(records);
  const json before = eval(R"js(for (let i = 0; i < 40; i++) press('ArrowRight');
      return [orders[selectedIndex].orderId, boardPage.textContent];)js");
  ASSERT_EQ(before[0], "h41");
  ASSERT_NE(before[1], "") << "the selection is beyond the first page";
  const auto without = [&records](const std::string& id) {
    records.erase(std::find_if(records.begin(), records.end(),
                               [&id](const json& record) { return record["orderId"] == id; }));
  };
  // The server's list after a blip: one order before it gone, one new.
  without("h4");
  records.push_back({{"orderNum", 61},
                     {"orderId", "h61"},
                     {"items", {{"Tea", {json::object()}}}},
                     {"elapsed", 0},
                     {"runningSince", nullptr},
                     {"served", false},
                     {"status", "Total"}});
  snapshot(records);
  EXPECT_EQ(eval(R"js(const card = ordersContainer.querySelector('.completed');
      return [orders[selectedIndex].orderId, card !== null && orders[card.position].orderId,
              boardPage.textContent !== ''];)js"),
            json({"h41", "h41", true}));
  EXPECT_EQ(
      eval("press('Enter'); return [pendingServes.at(-1).orderId, orders[selectedIndex].orderId]"),
      json({"h41", "h42"}));
  // Its order gone, the selection goes to the first, on the first page.
  without("h42");
  snapshot(records);
  EXPECT_EQ(eval("return [selectedIndex, boardPage.textContent.split('\u2013')[0]]"),
            json({0, "1"}));
}

class FixedGrid : public LoadedPage {};

TEST_F(FixedGrid, LetsTheSelectionStandBeyondItsFourCardsAndServeTakesIt) {
  const json seen = eval(std::string(kHelpers) + "return walk('ArrowRight', 6);");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(seen[i]["first"], 0);
    EXPECT_EQ(seen[i]["last"], 3);
    EXPECT_EQ(seen[i]["drawn"], i < 4);
    EXPECT_EQ(seen[i]["page"], "");
    EXPECT_EQ(seen[i]["pending"], 56);
  }
  EXPECT_EQ(eval("press('Enter'); return [pendingServes.at(-1).orderId, now().first]"),
            json({"h6", 0}));
}

TEST_F(FixedGrid, AKeyThatARecallHoldsFlashesTheRecalledCardsHeader) {
  const json seen = eval(std::string(kHelpers) + R"js(press('Enter'); press('Backspace');
      const header = () => document.querySelector('#recalledOrder .recalled-header');
      const before = [selectedIndex, ordersContainer.firstElementChild];
      const flashed = [];
      for (const key of ['ArrowRight', 'ArrowLeft', '2']) {
        press(key);
        flashed.push(header().classList.contains('flash-once'));
        __clock.tick(700);
      }
      return [flashed, header().classList.contains('flash-once'), selectedIndex === before[0],
              ordersContainer.firstElementChild === before[1]];)js");
  EXPECT_EQ(seen, json({{true, true, true}, false, true, true}))
      << "each key flashes the header once, the selection and the cards stay";
}

}  // namespace
}  // namespace kettlebay::testing
