// The board follows each message in the task that handled it, read before
// any frame; and a redraw that fails loses nothing that Serve and Recall
// must keep.
#include <algorithm>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// What the board shows, read in the page: each card's number, footer label
// and classes, the pending count, and each "+N more" with the lines its
// card hides.
constexpr const char* kBoardNow = R"(() => ({
    cards: [...ordersContainer.getElementsByClassName('order-card')].map(card =>
        [card.querySelector('.header-right').textContent,
         card.querySelector('.footer-left') ? card.querySelector('.footer-left').textContent : null,
         ['selected', 'completed'].filter(name => card.classList.contains(name)).join(' ')]),
    pending: pendingBox.style.display === 'none' ? 0 : Number(pendingCount.textContent),
    more: [...ordersContainer.getElementsByClassName('more-lines')].map(marker =>
        [marker.textContent, marker.closest('.order-card').querySelectorAll('.order-item-line.cut-line').length]),
}))";

json update(int number, const json& status, int dishes = 1) {
  json items = json::object();
  for (int i = 0; i < dishes; ++i)
    items["Dish " + std::to_string(i)] = {{{"modifiers", {"no salt"}}}};
  json message = {{"type", "order"},
                  {"orderId", number},
                  {"orderHash", "h" + std::to_string(number)},
                  {"items", items}};
  if (!status.is_null()) message["orderStatus"] = status;
  return message;
}

json order(int number, const json& status) {
  return {{"orderNum", number},
          {"orderId", "h" + std::to_string(number)},
          {"items", {{"Tea", json::array({json::object()})}}},
          {"elapsed", 0},
          {"runningSince", nullptr},
          {"served", false},
          {"status", status}};
}

class Redraw : public LinkedPage {
 protected:
  // Starts reading the board right after each message's handler returns.
  void watchBoard() {
    eval(std::string("__observed.afterEachMessage = ") + kBoardNow +
         "; __observed.seenAfterMessages = [];");
  }
  json seen() { return eval("return __observed.seenAfterMessages.at(-1)"); }
};

TEST_F(Redraw, EachMessageIsOnTheBoardWhenItsHandlerReturns) {
  startLinked();
  watchBoard();
  struct Step {
    const char* what;
    json message;
    json cards;
    int pending;
  };
  const Step steps[] = {
      {"a snapshot of two orders, the first selected",
       {{"type", "init"}, {"activeOrders", {order(1, nullptr), order(2, "Paid")}}},
       {{"1", "In Progress", "selected"}, {"2", "Paid", ""}},
       0},
      {"a new order gets its card",
       update(3, nullptr),
       {{"1", "In Progress", "selected"}, {"2", "Paid", ""}, {"3", "In Progress", ""}},
       0},
      {"the selected order reads Total and is marked complete",
       update(1, "Total"),
       {{"1", "Total", "completed"}, {"2", "Paid", ""}, {"3", "In Progress", ""}},
       0},
      {"a fourth order fills the board",
       update(4, nullptr),
       {{"1", "Total", "completed"},
        {"2", "Paid", ""},
        {"3", "In Progress", ""},
        {"4", "In Progress", ""}},
       0},
      {"a fifth waits beyond it",
       update(5, nullptr),
       {{"1", "Total", "completed"},
        {"2", "Paid", ""},
        {"3", "In Progress", ""},
        {"4", "In Progress", ""}},
       1},
      {"a snapshot without orders empties the board", {{"type", "init"}}, json::array(), 0},
  };
  for (const Step& step : steps) {
    serverSends(step.message);
    const json board = seen();
    EXPECT_EQ(board["cards"], step.cards) << step.what;
    EXPECT_EQ(board["pending"], step.pending) << step.what;
  }
}

TEST_F(Redraw, ABigCardIsCutInTheSameTaskThatDrawsIt) {
  startLinked();
  watchBoard();
  serverSends(update(1, nullptr, 40));
  const json more = seen()["more"];
  ASSERT_EQ(more.size(), 1u) << "the card of forty dishes shows its marker at once";
  const int hidden = more[0][1].get<int>();
  EXPECT_GT(hidden, 0);
  EXPECT_EQ(more[0][0], "+" + std::to_string(hidden) + " more")
      << "the marker counts the lines it hides";
  // An update that keeps the card's look keeps the card and its marker.
  serverSends(update(2, nullptr));
  EXPECT_EQ(seen()["more"], more);
}

TEST_F(Redraw, TheFlowBoardsTicketsFollowEachMessage) {
  startLinked(kLocalNoon, R"("Layout": "flow")");
  watchBoard();
  serverSends(json{{"type", "init"}, {"activeOrders", {order(1, nullptr), order(2, "Paid")}}});
  EXPECT_EQ(seen()["cards"], json({{"1", "In Progress", "selected"}, {"2", "Paid", ""}}));
  serverSends(update(3, "Total"));
  EXPECT_EQ(seen()["cards"],
            json({{"1", "In Progress", "selected"}, {"2", "Paid", ""}, {"3", "Total", ""}}));
  EXPECT_EQ(eval("return document.querySelectorAll('.flow-column .order-card').length"), 3);
  serverSends(json{{"type", "init"}});
  EXPECT_EQ(seen()["cards"], json::array());
}

// The serve notices the server has received.
int serveNotices(const std::vector<std::string>& frames) {
  return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const std::string& frame) {
    return json::parse(frame).value("type", "") == "serve";
  }));
}

TEST_F(Redraw, ARedrawThatFailsLosesNeitherAServeNorARecallsTime) {
  provokesUncaughtErrors();
  startLinked();
  snapshot({order(1, "Total"), order(2, nullptr)});
  // The page's next look-up of an element fails, once: the redraw after
  // the click is the first to look one up.
  const char* kBreakNextElement = R"(const find = Document.prototype.getElementById;
      Document.prototype.getElementById = function () {
        Document.prototype.getElementById = find;
        throw new Error('the drawing broke');
      };)";
  eval(std::string(kBreakNextElement) + "serveBtn.click();");
  ASSERT_EQ(serveNotices(receivedUpToNow()), 1) << "the serve notice went out";
  EXPECT_EQ(eval("return [ordersHistory.map(o => o.orderId), orders.map(o => o.orderId), "
                 "pendingServes.length, "
                 "servedTimesThisHour.length]"),
            json({{"h1"}, {"h2"}, 1, 1}));
  EXPECT_EQ(uncaughtErrors(), json({"Error: the drawing broke"}));

  // The next message draws the board whole: the served order's card is gone.
  watchBoard();
  serverSends(update(3, nullptr));
  EXPECT_EQ(seen()["cards"], json({{"2", "In Progress", "selected"}, {"3", "In Progress", ""}}));

  // Recall, then a closing whose redraw breaks: its time is recorded all the same.
  eval("recallBtn.click()");
  eval(std::string(kBreakNextElement) + "recallBtn.click();");
  EXPECT_EQ(eval("return [recalledOrder, servedTimesThisHour.length, __observed.errors.length]"),
            json({nullptr, 2, 2}));
  EXPECT_EQ(serveNotices(receivedUpToNow()), 1) << "the serve went out once";
}

}  // namespace
}  // namespace kettlebay::testing
