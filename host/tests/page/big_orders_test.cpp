// Orders with more item lines than fit a card: every card keeps to its share
// of the board, shows its header and footer whole, and says how many lines
// it cuts.
#include <chrono>

#include "page_fixture.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `cheese`: every third line of an order of `lines` with a modifier;
// `boxes()` measures the board.
constexpr const char* kHelpers = R"(
  const cheese = i => (i % 3 === 0 ? ['extra cheese'] : []);
  const box = element => {
    const r = element.getBoundingClientRect();
    return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height};
  };
  const boxes = selector => [...document.querySelectorAll(selector)].map(card => ({
    card: box(card),
    header: box(card.children[0]),
    footer: box(card.children[2]),
    footerColour: getComputedStyle(card.children[2]).backgroundColor,
    status: card.querySelector('.footer-left').textContent,
    seconds: card.querySelector('.footer-right').textContent,
    lines: card.querySelectorAll('.order-item-line').length,
    marker: [...card.querySelectorAll('.more-lines')].map(m => m.textContent),
    shownLines: [...card.querySelectorAll('.order-item-line')].filter(line => {
      const r = line.getBoundingClientRect(), area = card.children[1].getBoundingClientRect();
      const marker = card.querySelector('.more-lines');
      const limit = marker ? marker.getBoundingClientRect().top : area.bottom;
      return getComputedStyle(line).visibility === 'visible' && r.bottom <= limit;
    }).length,
  }));
  const board = box(document.getElementById('ordersContainer'));
)";

// Each test builds its orders in the page, draws them, and gets plain measurements back as JSON
// from `boxes()`; the two checks below take one element of that list. They are static because they
// read nothing but their arguments.
class BigOrders : public LoadedPage {
 protected:
  BigOrders() { useHelpers(kHelpers); }

  // A card lies inside `outer` with its header and footer whole inside it.
  static void expectInside(const json& card, const json& outer) {
    // Only top and bottom are compared, so `outer` needs just those two members; the window passed
    // by some tests has no left or right.
    for (const char* part : {"card", "header", "footer"}) {
      SCOPED_TRACE(part);
      EXPECT_GE(card[part]["top"].get<double>(), outer["top"].get<double>());
      EXPECT_LE(card[part]["bottom"].get<double>(), outer["bottom"].get<double>());
    }
    // Being inside `outer` is not enough: a header or footer could still stick out of its own
    // card, so both are held to the card's edges too.
    EXPECT_GE(card["header"]["top"].get<double>(), card["card"]["top"].get<double>());
    EXPECT_LE(card["footer"]["bottom"].get<double>(), card["card"]["bottom"].get<double>());
    // A part squeezed to nothing would pass every containment check above, so each must also have
    // a real height.
    EXPECT_GT(card["header"]["height"].get<double>(), 10);
    EXPECT_GT(card["footer"]["height"].get<double>(), 10);
  }
  // The marker counts exactly the lines that are not shown.
  static void expectMarkerCounts(const json& card) {
    // `shownLines` counts the visible lines that end at or above the marker, or above the foot of
    // the item area when there is no marker. With 30 lines and 12 shown, 18 are hidden and the
    // marker must read "+18 more".
    const int hidden = card["lines"].get<int>() - card["shownLines"].get<int>();
    // A card that shows everything must have no marker at all; "+0 more" would fail here. A line
    // cut without a marker counts as hidden and fails in the other branch.
    if (hidden == 0) {
      EXPECT_EQ(card["marker"], json::array());
    } else {
      EXPECT_EQ(card["marker"], json({"+" + std::to_string(hidden) + " more"}));
    }
  }
};

TEST_F(BigOrders, EveryCardKeepsToItsCellAndShowsItsStatusAndTime) {
  // Two 30-line orders, one of them late, beside two short ones.
  const json result = run(R"(
    orders = [record({num: 1, status: 'Total', lines: 30, elapsed: 95000, line: cheese}),
              record({num: 2, lines: 2, line: cheese}),
              record({num: 3, status: 'Paid', lines: 3, line: cheese}),
              record({num: 4, status: 'Void', lines: 30, line: cheese})];
    render(); await frame();
    return {board, window: {top: 0, bottom: innerHeight}, cards: boxes('#ordersContainer > .order-card')};
  )");
  const json& cards = result["cards"];
  ASSERT_EQ(cards.size(), 4u);
  for (size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE("card " + std::to_string(i));
    expectInside(cards[i], result["board"]);
    expectInside(cards[i], result["window"]);
    expectMarkerCounts(cards[i]);
    for (size_t j = i + 1; j < cards.size(); ++j) {
      const json &a = cards[i]["card"], &b = cards[j]["card"];
      const bool apart = a["bottom"] <= b["top"] || b["bottom"] <= a["top"] ||
                         a["right"] <= b["left"] || b["right"] <= a["left"];
      EXPECT_TRUE(apart) << "overlaps card " << j;
    }
  }
  // The late big order reads "Total" on red with its seconds.
  EXPECT_EQ(cards[0]["status"], "Total");
  EXPECT_EQ(cards[0]["seconds"], "95");
  EXPECT_EQ(cards[0]["footerColour"], "rgb(255, 0, 0)");
  EXPECT_EQ(cards[3]["status"], "Void");
  // The big cards are cut and say so; the short ones are whole.
  EXPECT_EQ(cards[0]["marker"].size(), 1u);
  EXPECT_EQ(cards[3]["marker"].size(), 1u);
  EXPECT_GT(cards[0]["shownLines"].get<int>(), 3);
  EXPECT_EQ(cards[1]["shownLines"], 2);
  EXPECT_EQ(cards[2]["shownLines"], 3);
  // The void cross still covers the whole card, header included.
  const json cross = run(R"(
    const card = document.querySelectorAll('#ordersContainer > .order-card')[3];
    return [box(card.querySelector('.x-overlay')), box(card)];)");
  EXPECT_EQ(cross[0]["top"], cross[1]["top"].get<double>() + 5);
  EXPECT_EQ(cross[0]["bottom"], cross[1]["bottom"].get<double>() - 5);
}

TEST_F(BigOrders, CardsThatFitKeepTheirPlaceAndSize) {
  // Measured before big orders were cut: cards of 1 to 8 lines.
  const json cards = run(R"(
    orders = [record({num: 1, status: 'Total', lines: 1, line: cheese}),
              record({num: 2, lines: 8, line: cheese}),
              record({num: 3, status: 'Void', lines: 4, line: cheese}),
              record({num: 4, status: 'Paid', lines: 6, line: cheese})];
    selectedIndex = 1;
    render(); await frame();
    return boxes('#ordersContainer > .order-card').map(c => [c.card.left, c.card.top, c.card.right, c.card.bottom, c.marker.length]);
  )");
  EXPECT_EQ(cards, json::parse("[[10, 10, 490, 130, 0], [500, 10, 980, 329, 0],"
                               " [10, 378, 490, 586, 0], [500, 378, 980, 632, 0]]"));
}

TEST_F(BigOrders, AnUpdateThatShortensTheOrderTakesTheMarkerAway) {
  const json before = run(R"(
    orders = [record({num: 1, status: 'Total', lines: 30, line: cheese})]; render(); await frame();
    return boxes('.order-card')[0];)");
  expectMarkerCounts(before);
  ASSERT_EQ(before["marker"].size(), 1u);
  const json after = run(R"(
    orders[0].items = record({num: 1, status: 'Total', lines: 2, line: cheese}).items; render(); await frame();
    return boxes('.order-card')[0];)");
  EXPECT_EQ(after["marker"], json::array());
  EXPECT_EQ(after["shownLines"], 2);
}

TEST_F(BigOrders, ARecalledBigOrderKeepsItsHeaderAndFooterInTheWindow) {
  const json result = run(R"(
    recalledOrder = record({num: 9, status: 'Recalled', lines: 40, elapsed: 100000, line: cheese});
    render(); await frame();
    return {window: {top: 0, bottom: innerHeight}, card: boxes('.recalled')[0]};
  )");
  const json& card = result["card"];
  expectInside(card, result["window"]);
  expectMarkerCounts(card);
  EXPECT_EQ(card["marker"].size(), 1u);
  EXPECT_EQ(card["status"], "Recalled");
  EXPECT_EQ(card["footerColour"], "rgb(255, 0, 0)");
}

TEST_F(BigOrders, AnOrderOfThousandsOfLinesLeavesTheStationWorking) {
  // Milliseconds of real time that `body` takes in the page.
  const auto timed = [&](const std::string& body) {
    const auto start = std::chrono::steady_clock::now();
    run(body);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  const int lines = 10000;
  // The huge order first, one modifier on each of its lines, beside three small ones.
  const double first = timed(R"(
    const items = {};
    for (let i = 0; i < )" + std::to_string(lines) +
                             R"(; i++)
      items['Line ' + String(i).padStart(5, '0')] = [{modifiers: ['extra']}];
    orders = [{orderNum: 1, orderId: 'huge', items, elapsed: 0, runningSince: Date.now(),
               served: false, status: 'Total'},
              record({num: 2, status: 'Total', lines: 30, line: cheese}),
              record({num: 3, status: 'Paid', lines: 2, line: cheese}),
              record({num: 4, lines: 2, line: cheese})];
    render(); await frame();)");
  const json card = run("return boxes('#ordersContainer > .order-card')[0]");
  expectInside(card, run("return board"));
  const int shown = card["shownLines"].get<int>();
  EXPECT_GT(shown, 3);
  EXPECT_EQ(card["marker"], json({"+" + std::to_string(lines - shown) + " more"}));

  // Redraws, keys and the clock are answered as with small orders.
  const double redraw = timed("render(); await frame();");
  const double small = timed(
      "const huge = orders.shift(); render(); await frame(); "
      "orders.unshift(huge); render(); await frame();");
  const double key =
      timed(R"(document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight'}));
                              await frame();)");
  EXPECT_EQ(run("return selectedIndex"), 1);
  const json clock = run("return clock.textContent");
  tick(1000);
  EXPECT_NE(run("return clock.textContent"), clock);
  std::printf(
      "%d lines: first drawing %.0f ms, redraw %.0f ms (without it, then with it: %.0f ms), "
      "a key %.0f ms\n",
      lines, first, redraw, small, key);
  // How fast is the benchmark's to say (huge_10000_lines_…); here only
  // that a huge order does not stall the page.
  EXPECT_LT(redraw, stuck_ms());
  EXPECT_LT(key, stuck_ms());

  // Its full view pages through every line.
  const double open =
      timed(R"(document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowLeft'}));
                               document.dispatchEvent(new KeyboardEvent('keydown', {key: '*'}));
                               await frame();)");
  const auto page = [&] {
    return run(R"(const view = document.querySelector('#fullOrder');
                  const names = [...view.querySelectorAll('.order-item-line')].map(l => l.textContent);
                  return [view.querySelector('.full-order-page').textContent, names[0], names.at(-1),
                          names.length];)");
  };
  const json first_page = page();
  const std::string label = first_page[0].get<std::string>();
  ASSERT_EQ(label.rfind("page 1 of ", 0), 0u) << label;
  const int pages = std::stoi(label.substr(10));
  const int per_page = first_page[3].get<int>();
  EXPECT_EQ(pages, (lines + per_page - 1) / per_page);
  EXPECT_EQ(first_page[1], "1 Line 00000");
  const double turn = timed(R"(document.dispatchEvent(new KeyboardEvent('keydown', {key: '*'}));
                               await frame();)");
  const json second_page = page();
  EXPECT_EQ(second_page[0], "page 2 of " + std::to_string(pages));
  char next[32];
  std::snprintf(next, sizeof next, "1 Line %05d", per_page);
  EXPECT_EQ(second_page[1], next);
  std::printf("full view: %d pages of %d lines, opened in %.0f ms, a page turned in %.0f ms\n",
              pages, per_page, open, turn);
  EXPECT_LT(turn, stuck_ms());
}

}  // namespace
}  // namespace kettlebay::testing
