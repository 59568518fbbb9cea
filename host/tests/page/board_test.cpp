// The board in the real page: cards, their classes and colours, the item
// grouping, the card timers, and records that do not have the usual form.
#include <algorithm>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "screen.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

using Board = LoadedPage;

// The orders are numbered from 100 up, so the header texts tell which orders got a card and in
// what sequence, not only how many did.
TEST_F(Board, DrawsAtMostFourCardsAndCountsTheRestAsPending) {
  struct Case {
    int orders;
    int cards;
    const char* pending_display;
    // Compared as text even while the box is hidden, since `textContent` does not depend on
    // `display`.
    const char* pending_count;
  };
  // The rows share one page and must stay in this sequence. Nine orders fill four cards and leave
  // 9 - 4 = 5 pending; the last row has nothing pending and expects the same "5" only because the
  // row before it wrote that number. Moved elsewhere, the last row would need another count.
  const Case cases[] = {{0, 0, "none", "0"},
                        {4, 4, "none", "0"},
                        {5, 4, "block", "1"},
                        {9, 4, "block", "5"},
                        {2, 2, "none", "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orders);
    // The row's count is pasted into the script as a number literal, and the rest of the script
    // follows as a raw string. The four values come back as one array, which the checks below take
    // by index.
    const json board = run("orders = Array.from({length: " + std::to_string(c.orders) +
                           "}, (_, i) => record({num: 100 + i, status: 'Total'}));"
                           R"(render();
      const cards = [...document.querySelectorAll('#ordersContainer > .order-card')];
      return [cards.length, cards.map(c => c.querySelector('.header-right').textContent),
              document.getElementById('pendingBox').style.display,
              document.getElementById('pendingCount').textContent];)");
    EXPECT_EQ(board[0], c.cards);
    // Starts as an empty array because a default `json` is null, which would not equal the `[]`
    // that the page returns for no orders. For nine orders the loop gives "100", "101", "102",
    // "103": the first four, in their given order.
    json numbers = json::array();
    for (int i = 0; i < c.cards; ++i) numbers.push_back(std::to_string(100 + i));
    EXPECT_EQ(board[1], numbers);
    EXPECT_EQ(board[2], c.pending_display);
    EXPECT_EQ(board[3], c.pending_count);  // the count is left as it was when hidden
  }
}

TEST_F(Board, MarksTheSelectedCardByStatusWithItsBorderColour) {
  struct Case {
    // Pasted into the script unquoted, so a row can pass `undefined` as well as a string; a string
    // brings its own quotes.
    const char* status;  // JavaScript expression
    bool selected;
    const char* classes;
    const char* border;
    const char* label;
  };
  // Selection shows differently by status: Total and Paid swap `selected` for `completed` and a
  // green border, Void keeps its own class beside `selected`, and a status with no look of its
  // own, such as Cooking, gets the plain blue one. A missing and an empty status both read "In
  // Progress"; other statuses are shown as they came. Without selection, Total has no class of its
  // own.
  const Case cases[] = {
      {"undefined", true, "order-card selected", "rgb(30, 144, 255)", "In Progress"},
      {"''", true, "order-card selected", "rgb(30, 144, 255)", "In Progress"},
      {"'Total'", true, "order-card completed", "rgb(50, 205, 50)", "Total"},
      {"'Paid'", true, "order-card completed", "rgb(50, 205, 50)", "Paid"},
      {"'Void'", true, "order-card void selected", "rgb(166, 76, 166)", "Void"},
      {"'Cooking'", true, "order-card selected", "rgb(30, 144, 255)", "Cooking"},
      {"'Total'", false, "order-card", "rgb(0, 0, 0)", "Total"},
      {"'Void'", false, "order-card void", "rgb(0, 0, 0)", "Void"},
      {"undefined", false, "order-card", "rgb(0, 0, 0)", "In Progress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + (c.selected ? " selected" : " not selected"));
    // The card under test is the second of two. An index of 0 therefore moves the selection to its
    // neighbour instead of leaving the board with none, and the unselected rows show a card beside
    // a selected one.
    const json card =
        run(std::string("orders = [record({num: 1, status: 'Total'}), "
                        "record({num: 2, status: ") +
            c.status + "})]; selectedIndex = " + (c.selected ? "1" : "0") + R"(; render();
      const card = document.querySelectorAll('.order-card')[1];
      const style = getComputedStyle(card);
      return [card.className, style.borderTopColor, style.borderTopWidth,
              card.querySelector('.footer-left').textContent];)");
    // The border is 5px wide with and without selection, so selecting a card changes the colour
    // but not the card's size.
    EXPECT_EQ(card, json({c.classes, c.border, "5px", c.label}));
  }
}

// The cross has to be the first child of the item area, and its `pointer-events` of none lets a
// tap through to what lies beneath it. The order has a modifier because the modifier text has a
// colour of its own on the dark ground, apart from the white of the item area.
TEST_F(Board, DrawsAVoidCardWithItsCrossAndDarkItemArea) {
  const json look = run(R"(
    orders = [record({num: 7, status: 'Void', items: {Burger: [{modifiers: ['no onion']}]}})]; render();
    const content = document.querySelector('.order-content');
    const cross = content.firstElementChild;
    return [getComputedStyle(content).backgroundColor, getComputedStyle(content).color, cross.className,
            getComputedStyle(document.querySelector('.order-card')).opacity,
            getComputedStyle(content.querySelector('.modifiers')).color,
            getComputedStyle(cross).pointerEvents];
  )");
  EXPECT_EQ(look, json({"rgb(59, 10, 68)", "rgb(255, 255, 255)", "x-overlay", "0.8",
                        "rgb(85, 85, 85)", "none"}));
}

TEST_F(Board, PlacesCardsInTwoColumnsWithTheSecondRowNearTheMiddle) {
  const json boxes = run(R"(
    orders = [1, 2, 3, 4].map(n => record({num: n, status: 'Total', items: {Fries: [{}]}})); render();
    return [...document.querySelectorAll('.order-card')].map(card => {
      const box = card.getBoundingClientRect();
      return [box.left, box.top, box.width];
    });
  )");
  ASSERT_EQ(boxes.size(), 4u);
  // All four widths are alike: a card at left 10 with width 480 ends at 490, which leaves 10
  // pixels before the second column at 500.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(boxes[i][2], 480) << i;
  EXPECT_EQ(boxes[0][0], 10);
  EXPECT_EQ(boxes[1][0], 500);
  EXPECT_EQ(boxes[2][0], 10);
  EXPECT_EQ(boxes[0][1], 10);
  EXPECT_EQ(boxes[1][1], 10);
  // Short cards leave the free height to the two rows in equal halves.
  EXPECT_GT(boxes[2][1].get<double>(), 300);
  EXPECT_LT(boxes[2][1].get<double>(), 400);
}

// Entries are counted together when their modifier lists are equal, sequence included, and the
// groups come out in the order in which each list first appears.
TEST_F(Board, GroupsEachItemByItsModifierLists) {
  struct Case {
    const char* entries;  // JavaScript list of item entries
    const char* lines;    // JSON: item lines, each followed by its modifier texts
  };
  // Traced by row: A,B twice makes a count of 2, while B,A stays apart. No list, null, an empty
  // list and the `__NO_MODIFIERS__` mark all mean no modifiers, hence 4. 'x||y' falls together
  // with the list x, y and is drawn as two modifiers. One empty string is still a modifier and
  // keeps its own empty line. A plain entry between two hot ones does not split them. An item
  // without entries draws no line.
  const Case cases[] = {
      {"[{modifiers: ['A', 'B']}, {modifiers: ['A', 'B']}, {modifiers: ['B', 'A']}]",
       R"([["2 Wrap", ["A", "B"]], ["1 Wrap", ["B", "A"]]])"},
      {"[{}, {modifiers: null}, {modifiers: []}, {modifiers: ['__NO_MODIFIERS__']}]",
       R"([["4 Wrap", null]])"},
      {"[{modifiers: ['x||y']}, {modifiers: ['x', 'y']}]", R"([["2 Wrap", ["x", "y"]]])"},
      {"[{modifiers: ['']}]", R"([["1 Wrap", [""]]])"},
      {"[{modifiers: ['hot']}, {}, {modifiers: ['hot']}]",
       R"([["2 Wrap", ["hot"]], ["1 Wrap", null]])"},
      {"[]", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // Modifiers are no children of their item line but a sibling element right after it, so the
    // script looks at the next sibling and returns null when that is something else or nothing.
    const json lines =
        run(std::string("orders = [record({num: 1, status: 'Total', items: {Wrap: ") + c.entries +
            R"(}})];
      render();
      const content = document.querySelector('.order-content');
      return [...content.children].filter(e => e.className === 'order-item-line').map(line => {
        const next = line.nextElementSibling;
        return [line.textContent, next && next.className === 'modifiers'
            ? [...next.children].map(li => li.textContent) : null];
      });)");
    // The expected value is parsed from text because a braced `json` list made up of pairs that
    // start with a string turns into an object, not into an array of arrays.
    EXPECT_EQ(lines, json::parse(c.lines));
  }
  // Items keep the order of the item map, and a modifier line reads with its dash.
  const json order = run(R"(
    orders = [record({num: 1, status: 'Total', items: {Burger: [{}], Shake: [{modifiers: ['oat']}]}})]; render();
    return [[...document.querySelectorAll('.order-item-line')].map(l => l.textContent),
            getComputedStyle(document.querySelector('.modifiers li'), '::before').content];
  )");
  // The computed `content` of a pseudo-element comes back with its quotation marks, so they are
  // part of the expected string.
  EXPECT_EQ(order, json({json({"1 Burger", "1 Shake"}), "\"\u2013 \""}));
}

TEST_F(Board, CardTimerShowsWholeSecondsAndTurnsRedAtNinetySeconds) {
  // Reads the inline style, which gives a colour name back as it was set: late is "red" here,
  // where the computed style would say rgb(255, 0, 0).
  const auto card = [&] {
    return eval(R"(const footer = document.querySelector('#ordersContainer .order-footer');
      return [footer.querySelector('.footer-right').textContent, footer.style.backgroundColor];)");
  };
  run("orders = [record({num: 1, status: 'Total', running: true})]; render();");
  EXPECT_EQ(card(), json({"0", "rgb(59, 68, 96)"}));
  // One millisecond short of the limit: 89999 ms round down to 89 and the footer keeps its usual
  // colour. The next single millisecond makes 90000, where the number and the colour change
  // together.
  tick(89999);
  EXPECT_EQ(card(), json({"89", "rgb(59, 68, 96)"}));
  tick(1);
  EXPECT_EQ(card(), json({"90", "red"}));

  // A clock set back while the order ran: -400 ms rounds down to -1.
  run("orders = [record({num: 2})]; orders[0].runningSince = Date.now() + 400; render();");
  EXPECT_EQ(card(), json({"-1", "rgb(59, 68, 96)"}));

  // Paused records show their elapsed time and do not move.
  run("orders = [record({num: 3, status: 'Paid', elapsed: 125400})]; render();");
  // Were the record running, these five seconds would bring it to 130. The card keeps 125, from
  // 125400 ms rounded down, and is red because the limit holds for paused time as well.
  tick(5000);
  EXPECT_EQ(card(), json({"125", "red"}));
}

// A recalled order is drawn from `recalledOrder` in its own container, with its own class names
// for card, header, content and footer. Its timer runs on although the record is marked served.
TEST_F(Board, DrawsTheRecalledCardInItsOwnColours) {
  const json recalled = run(R"(
    const served = record({num: 9, status: 'Recalled', items: {Soup: [{}]}, elapsed: 30000});
    served.served = true; served.runningSince = Date.now();
    ordersHistory = [served]; recalledOrder = served; render();
    const card = document.getElementById('recalledOrder').firstElementChild;
    return [card.className, [...card.children].map(c => c.className),
            card.querySelector('.recalled-footer').style.backgroundColor,
            card.querySelector('.footer-right').textContent];
  )");
  EXPECT_EQ(recalled,
            json({"recalled", json({"recalled-header", "recalled-content", "recalled-footer"}),
                  "rgb(147, 112, 219)", "30"}));
  // The record came with 30000 ms and has been running since it was drawn, so 60000 more bring it
  // to exactly 90000, the first moment that counts as late.
  tick(60000);
  EXPECT_EQ(eval("return document.querySelector('.recalled-footer').style.backgroundColor"), "red");
}

TEST_F(Board, OneTickRefreshesTheCardsOnScreenHoweverManyRedraws) {
  // Nine active orders and a recalled one: five cards, five refreshers, and
  // one timer for all of them, the clock and the footer.
  const json timers = run(R"(
    orders = Array.from({length: 9}, (_, i) => record({num: i, status: 'Total'}));
    orders.forEach(o => o.runningSince = Date.now());
    recalledOrder = record({num: 99, status: 'Recalled'});
    for (let i = 0; i < 200; i++) { selectedIndex = i % 9; render(); }
    return [__clock.countTimers(), cardRefreshers.length,
            document.querySelectorAll('.order-card, .recalled').length];
  )");
  // Nine orders fill the four places of the board and the recalled one makes the fifth card. Were
  // refreshers added by a redraw without dropping the old ones, 200 redraws would leave 1000 of
  // them. The single timer must stay after the cards are gone too, since the clock needs it.
  EXPECT_EQ(timers, json({1, 5, 5}));
  // Cards that left the board are refreshed no more.
  EXPECT_EQ(run("orders = []; recalledOrder = null; render(); "
                "return [__clock.countTimers(), cardRefreshers.length];"),
            json({1, 0}));
}

TEST_F(Board, TheSecondsTheClockAndTheFooterChangeTogetherAtTheTurnOfTheSecond) {
  // The page started on a whole second; an order arrives 300 ms into one.
  tick(2300);
  // The card's own seconds therefore end 300 ms after those of the clock, which is what lets the
  // checks below tell a shared tick from a timer per card.
  run("orders = [record({num: 1, status: 'Total', running: true})]; render();");
  const auto shown = [&] {
    return eval("return [document.querySelector('.footer-right').textContent, clock.textContent]");
  };
  const json at_start = shown();
  // Brings the page to 2999 ms, the last moment of the running second; nothing on screen may have
  // moved yet.
  tick(699);
  EXPECT_EQ(shown(), at_start);
  // At the turn of the second all change at once; the card's 0.7 s shows 0.
  tick(1);
  EXPECT_EQ(shown(), json({"0", "12:00:03"}));
  tick(1000);
  // The card has now run 1700 ms and shows 1. It was a full second old at 3300 ms already, but its
  // text waits for the common tick at 4000 ms.
  EXPECT_EQ(shown(), json({"1", "12:00:04"}));
  EXPECT_EQ(eval("return __clock.countTimers()"), 1);
}

// How many pixels of two captures of one size differ.
int differing_pixels(cairo_surface_t* a, cairo_surface_t* b) {
  const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  // Captures of unlike size count as wholly different. The early return also keeps the loops
  // below, which run over the size of `a`, from reading past the end of `b`.
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
    return width * height;
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    // The stride is in bytes and may be larger than the width times four, so the row offset is
    // added to the byte pointer before the cast to 32-bit pixels.
    const auto* row_a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                          y * cairo_image_surface_get_stride(a));
    const auto* row_b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                          y * cairo_image_surface_get_stride(b));
    // The mask drops the top byte, which holds alpha or nothing in cairo's 32-bit formats, so only
    // red, green and blue are compared. Each comparison adds 0 or 1.
    for (int x = 0; x < width; ++x) differing += (row_a[x] & 0xFFFFFF) != (row_b[x] & 0xFFFFFF);
  }
  return differing;
}

// The same three moments are captured twice, first as the ticks change single texts in place, then
// with a whole drawing at each moment. A tick that leaves old pixels behind or moves a neighbour
// shows up as a difference between the two.
TEST_F(Board, WhatTheTickLeavesOnScreenIsWhatAFreshDrawingShows) {
  // Four cards: one about to reach ten seconds, one about to turn late, one
  // cut about to reach a hundred, one paused; seconds 1 to 3 are seen as
  // the ticks leave them, then drawn afresh at the same moments.
  const double start = run(R"(
    const dishes = {};
    for (let i = 0; i < 40; i++) dishes['Dish ' + i] = [{modifiers: ['no salt']}];
    orders = [record({num: 1, status: 'Total', items: {Burger: [{}]}}),
              record({num: 2, items: {Fries: [{}, {}]}}),
              record({num: 3, status: 'Paid', items: dishes}),
              record({num: 4, status: 'Void', items: {Soup: [{}]}, elapsed: 125400})];
    [8000, 88000, 98000].forEach((ms, i) => orders[i].runningSince = Date.now() - ms);
    selectedIndex = 1; render();
    return Date.now();)");
  // Filled in the same sequence, so that equal indexes are the same second.
  std::vector<Screenshot> ticked, fresh;
  for (int second = 1; second <= 3; ++second) {
    tick(1000);
    ticked.push_back(adopt_screenshot(onScreen()));
  }
  // Three seconds after starting at 8, 88 and 98 the running cards show 11, 91 and 101. Their
  // changes to 10, 90 and 100 fell on the second tick, so the captures hold the moment before, at
  // and after each of them. The paused card stays at 125.
  EXPECT_EQ(eval("return [...document.querySelectorAll('.footer-right')].map(s => s.textContent)"),
            json({"11", "91", "101", "125"}));
  for (int second = 1; second <= 3; ++second) {
    // Sets the time back to each moment and draws there without a tick. The clock gives up its
    // held size before its text is written, and the sizes are held again once the new texts stand.
    // `to_string` writes the double in fixed notation, with zeros after the point, which
    // JavaScript reads as the same whole number.
    eval("__clock.setSystemTime(" + std::to_string(start + second * 1000) + R"();
      render(); releaseSize(clock); updateSystemClock(); holdTickingSizes();)");
    fresh.push_back(adopt_screenshot(onScreen()));
  }
  for (size_t i = 0; i < ticked.size(); ++i)
    EXPECT_EQ(differing_pixels(ticked[i].get(), fresh[i].get()), 0) << "second " << i + 1;

  // Every ticking text holds the size, and has the place, that it has
  // without one.
  const json boxes = eval(R"(
    const boxes = [...document.querySelectorAll('.footer-right, #clock')];
    const place = () => boxes.map(box => JSON.stringify(box.getBoundingClientRect()));
    const held = place(), holding = boxes.map(box => box.style.width !== '');
    boxes.forEach(releaseSize);
    return [holding, held, place()];)");
  // Five boxes, the seconds of the four cards and the clock; an inline width is the sign that a
  // box holds its size.
  EXPECT_EQ(boxes[0], json({true, true, true, true, true}));
  // The places are taken once with the sizes held and once after their release. Equal strings mean
  // that holding a size moves nothing, to the fraction of a pixel.
  EXPECT_EQ(boxes[1], boxes[2]);
}

TEST_F(Board, ARedrawKeepsTheCardsThatShowTheSameAndLooksAsADrawingAnew) {
  // Four cards, one cut; Next moves the selection from the first to the
  // second; a line of the third is marked done.
  run(R"(
    const dishes = {};
    for (let i = 0; i < 40; i++) dishes['Dish ' + i] = [{modifiers: ['no salt']}];
    orders = [record({num: 1, status: 'Total', items: {Burger: [{}]}}),
              record({num: 2, items: {Fries: [{}, {}]}}),
              record({num: 3, status: 'Paid', items: dishes}),
              record({num: 4, status: 'Void', items: {Soup: [{}]}})];
    selectedIndex = 0; render(); await frame();
    window.__drawn = [...ordersContainer.children];
    press('ArrowRight');
    const lines = (await import('/items.js')).itemLines(orders[2].items);
    (await import('/done-lines.js')).toggleLineDone(orders[2], lines[0]);
    render(); await frame();
    document.getElementById('clock').style.visibility = 'hidden';)");
  // The fourth card stays as it was, and so do the first two, whose
  // selection alone changed; the third, a line of which is done, is new.
  EXPECT_EQ(run("return [...ordersContainer.children].map(c => __drawn.includes(c))"),
            json({true, true, false, true}));
  // The first two cards are the same elements as before, so their classes must have been put right
  // on them: `selected` has left the first and come to the second.
  EXPECT_EQ(run("return [...ordersContainer.children].map(c => c.className)"),
            json({"order-card", "order-card selected", "order-card", "order-card void"}));
  // With the clock hidden, a change of its text between the two captures cannot count as a
  // difference.
  Screenshot kept = adopt_screenshot(onScreen());
  // Emptying the board first leaves the redraw no card to keep, so all four are built anew from
  // the same orders.
  run("ordersContainer.replaceChildren(); render(); await frame();");
  Screenshot fresh = adopt_screenshot(onScreen());
  EXPECT_EQ(differing_pixels(kept.get(), fresh.get()), 0);
}

// `window.__card` carries the order, its base description and the means to compare cards from one
// script to the next. The last check hands `renderOrder` a proxy that notes the name of each
// property read from the order: a card that read more than its time there could be kept while that
// value changed, since the description would not tell.
TEST_F(Board, EveryFieldOfACardsDescriptionIsRebuiltOrPutRightAsANewCardShowsIt) {
  // A card of two lines, one of them flagged, drawn from its description;
  // then each field alone takes another value. The card a redraw gives
  // (kept and put right, or built anew) must be the one a fresh drawing of
  // the new description gives, and kept exactly where the field changes no
  // size.
  run(R"js(
    const { cardShows } = await import('/card-shows.js');
    const { itemFlags } = await import('/highlight.js');
    const { lineChanges } = await import('/changed-lines.js');
    const { itemLines } = await import('/items.js');
    orders = [record({num: 7, items: {Burger: [{modifiers: ['no onion']}], Fries: [{}, {}]}, running: true})];
    selectedIndex = 0;
    const order = orders[0];
    window.__card = {
      order,
      base: {...cardShows(order, {position: 0, layout: 'one'}),
             flags: itemFlags(order.items, [{label: 'ALLERGY', words: ['onion']}]), unseen: true},
      changes: lineChanges(itemLines({Tea: [{}]}), itemLines(order.items)),
      noFlags: itemFlags(order.items, []),
      // A card as a tree of what it shows: tags, classes, styles, data,
      // texts, and where a tap finds its order.
      describe: node => JSON.stringify((function tree(n) {
        return n.nodeType === Node.TEXT_NODE ? n.data
          : [n.tagName, [...n.classList].sort().join(' '), n.style.cssText, {...n.dataset}, n.position ?? null,
             [...n.childNodes].map(tree)];
      })(node)),
    };)js");
  struct Case {
    const char* field;
    const char* value;  // JavaScript expression
    // Whether `drawCard` must hand back the very element it was given, not just one that looks the
    // same.
    bool in_place;
  };
  // Six fields are put right on the kept card: position, holds, unseen, selected, refused and
  // held. A change in one of the others calls for a new card. A row's value has to differ from the
  // one in the base description, or the row shows nothing.
  const Case cases[] = {
      {"kind", "'recalled'", false},
      {"position", "1", true},
      {"from", "1", false},
      {"to", "1", false},
      {"modFrom", "1", false},
      {"modTo", "1", false},
      {"cut", "3", false},
      {"last", "false", false},
      {"continued", "true", false},
      {"tall", "120", false},
      {"key", "2", false},
      {"holds", "true", true},
      {"layout", "'two'", false},
      {"ticks", "false", false},
      {"items", "{Soup: [{}]}", false},
      {"status", "'Total'", false},
      {"orderNum", "8", false},
      {"changes", "__card.changes", false},
      {"done", "'10'", false},
      {"flags", "__card.noFlags", false},
      {"unseen", "false", true},
      {"selected", "false", true},
      {"refused", "true", true},
      {"held", "true", true},
      {"stationLook", "'clear'", false},
      {"lateWord", "true", false},
      {"footerWraps", "true", false},
      {"due", "'due 18:30'", false},
      {"lateRelease", "65000", false},
      {"lateAfter", "0", false},
      {"warnAfter", "60000", false},
      {"warnWord", "true", false},
      {"orderType", "'Delivery'", false},
      {"rush", "true", false},
      {"paced", "'l' + (Date.now() + 60000)", false},
  };
  // Both sides are sorted the same way: the names are plain ASCII, for which `std::sort` and the
  // JavaScript `sort` agree, capitals before small letters.
  std::vector<std::string> fields;
  for (const Case& c : cases) fields.emplace_back(c.field);
  std::sort(fields.begin(), fields.end());
  // A field added to the description without a row here fails this check, so whoever adds it must
  // settle whether a change in it keeps the card.
  EXPECT_EQ(run("return Object.keys(__card.base).sort()"), json(fields))
      << "every field of the description has its case";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Each row draws its own `before` from the base, so what an earlier row put right on a card
    // does not carry over. The field's new value comes after the spread and replaces the base
    // value. `drawCard` gets that card in a map from the order to the cards it may keep.
    const json seen = run(std::string(R"js(
      const { renderOrder } = await import('/cards.js');
      const { drawCard } = await import('/kept-cards.js');
      const { order, base, describe } = __card;
      const before = renderOrder(order, base);
      const shows = {...base, )js") +
                          c.field + ": " + c.value + R"js(};
      const drawn = drawCard(new Map([[order, [before]]]), order, shows);
      return [drawn === before, describe(drawn) === describe(renderOrder(order, shows))];)js");
    // The second value is true in all rows: kept or new, the card must match one drawn straight
    // from the changed description.
    EXPECT_EQ(seen, json({c.in_place, true}));
  }
  // Of the order itself, a card reads its time alone.
  EXPECT_EQ(run(R"js(const { renderOrder } = await import('/cards.js');
    const read = new Set();
    renderOrder(new Proxy(__card.order, {get: (o, name) => { read.add(name); return o[name]; }}), __card.base);
    return [...read].sort();)js"),
            json({"elapsed", "runningSince"}));
}

// The observer's callback runs after the key has been handled and reads the class names as they
// are then, so the first card reports without `selected` and the second with it. The wait for a
// frame comes before `disconnect`, which would discard records not yet delivered. A write of an
// unchanged value is reported too, and so is any change of text or children.
TEST_F(Board, AKeyThatMovesTheSelectionWritesNothingButTheTwoCardsClasses) {
  // Whatever a redraw writes is repainted, even the same text again, and two
  // places repainted in one frame repaint all that lies between them: a
  // move of the selection must touch the two cards alone, not the pending
  // count, the corner's buttons or the footer.
  EXPECT_EQ(run(R"js(
    orders = Array.from({length: 9}, (_, i) => record({num: i + 1}));
    selectedIndex = 0; render(); await frame();
    const written = [];
    const watch = new MutationObserver(list => list.forEach(change => written.push(
        change.type === 'attributes' ? change.target.className + ' ' + change.attributeName : change.type)));
    watch.observe(document.body, {childList: true, subtree: true, attributes: true, characterData: true});
    press('ArrowRight'); await frame();
    watch.disconnect();
    return written;)js"),
            json({"order-card class", "order-card selected class"}));
}

TEST_F(Board, ShowsServerTextsAsTextNeverAsMarkup) {
  // Markup stands in the order number, the status, an item name and a modifier, the four places
  // where a card shows text from the record. Were the item name parsed, the image's error handler
  // would set `window.injected`, so the page itself tells of it besides the count of elements.
  const json shown = run(R"(
    const tricky = '<img src=x onerror="window.injected=1">';
    orders = [record({num: '<b>12</b>', status: '<i>Paid</i>', items: {[tricky]: [{modifiers: ['<script>window.injected=2</script>']}]}})];
    render();
    const card = document.querySelector('.order-card');
    return [card.querySelectorAll('img, b, i, script').length,
            card.querySelector('.header-right').textContent,
            card.querySelector('.order-item-line').textContent,
            card.querySelector('.modifiers li').textContent,
            card.querySelector('.footer-left').textContent];
  )");
  EXPECT_EQ(shown, json({0, "<b>12</b>", "1 <img src=x onerror=\"window.injected=1\">",
                         "<script>window.injected=2</script>", "<i>Paid</i>"}));
  // Asked in a later call, because an image reports its error only some time after it is inserted.
  EXPECT_EQ(eval("return window.injected === undefined"), true);
}

TEST_F(Board, CutsVeryLongTextsOnTheCard) {
  // `querySelectorAll` answers in document order: header, item line, the two modifiers, footer.
  // The item line has 203 characters, 2 for "1 " and 201 for the cut name; 'short' is under the
  // limit and keeps its 5.
  const json shown = run(R"(
    const long = 'x'.repeat(5000);
    orders = [record({num: long, status: long, items: {[long]: [{modifiers: [long, 'short']}]}})];
    render();
    const card = document.querySelector('.order-card');
    return [...card.querySelectorAll('.header-right, .order-item-line, li, .footer-left')]
        .map(e => e.textContent.length);
  )");
  // 200 characters and the ellipsis; the item line has its count in front.
  EXPECT_EQ(shown, json({201, 203, 201, 5, 201}));
}

TEST_F(Board, DrawsMalformedRecordsInTheirPlaceWithoutStoppingTheRedraw) {
  // The odd records stand between usual ones, so a redraw that stopped at one of them would lose
  // the cards after it and the pending count. The fourth is also selected, and the recalled order
  // has a list where its item map belongs.
  const json board = run(R"(
    orders = [
      record({num: 1, status: 'Total', items: {Fries: [{}]}}),
      {orderNum: {}, orderId: 'x', items: 'not a map', elapsed: 'soon', runningSince: 'now', status: 5},
      {orderNum: 3, orderId: 'y', items: {A: 'not a list', B: [null, 5, 'x', {modifiers: 'hot'},
                                             {modifiers: [1, null]}]}},
      record({num: 4, status: 'Void', items: null}),
      record({num: 5, status: 'Total'}),
    ];
    selectedIndex = 3;
    recalledOrder = record({num: 6, status: 'Recalled', items: [['odd']]});
    render();
    const cards = [...document.querySelectorAll('#ordersContainer > .order-card')];
    return [cards.map(c => [c.querySelector('.header-right').textContent,
                            c.querySelector('.footer-left').textContent,
                            c.querySelector('.footer-right').textContent,
                            [...c.querySelectorAll('.order-item-line, .modifiers li')].map(e => e.textContent)]),
            cards[3].className,
            document.getElementById('recalledOrder').children.length,
            document.getElementById('pendingCount').textContent];
  )");
  // Values that are no numbers count as 0 seconds, and items that are no map or no list give no
  // lines. Of the five entries of B, the first four have no usable modifier list and make "4 B";
  // the last has the list 1, null, drawn as "1" and an empty text. The fifth order is the one
  // pending.
  EXPECT_EQ(board, json::parse(R"([
    [["1", "Total", "0", ["1 Fries"]],
     ["[object Object]", "5", "0", []],
     ["3", "In Progress", "0", ["4 B", "1 B", "1", ""]],
     ["4", "Void", "0", []]],
    "order-card void selected", 1, "1"])"));
  // Lets the timers run over these cards as well. An error thrown there would not come back
  // through `run`, so the page's uncaught errors are asked for.
  tick(3000);
  EXPECT_EQ(uncaughtErrors(), json::array());
}

}  // namespace
}  // namespace kettlebay::testing
