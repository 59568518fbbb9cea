// The clear look in the real page: minutes and seconds, late in words,
// each state told by a word or a shape and by colours that every cook
// tells apart, larger lines, and the station's pace in the footer; the
// classic look as it was.
#include <algorithm>
#include <cstdio>
#include <string>

#include "linked_page.h"
#include "test_paths.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `styleOf(element, pseudo)` is its computed style and `paint(element,
// pseudo)` its background colour; `table(pairs)` gives the contrast of each
// [a, b] pair of colours under each vision (colourVision, from
// colour-vision.js, which lays a translucent colour over black).
constexpr const char* kHelpers = R"js(
  const styleOf = (element, pseudo) => getComputedStyle(element, pseudo);
  const paint = (element, pseudo) => styleOf(element, pseudo).backgroundColor;
  const cardOf = n => [...document.querySelectorAll('.order-card')].find(c => c.querySelector('.header-right')
      .textContent.startsWith(String(n)));
  const part = (n, name) => cardOf(n).querySelector('.order-' + name);
  const table = pairs => Object.fromEntries(Object.entries(pairs).map(([name, [a, b]]) =>
      [name, colourVision.contrasts(colourVision.parseColour(a), colourVision.parseColour(b))]));
)js";

class Look : public LinkedPage, public ::testing::WithParamInterface<const char*> {
 protected:
  Look() { useHelpers(kHelpers); }
  void SetUp() override {
    LinkedPage::SetUp();
    addScript(read_text(KETTLEBAY_TEST_JS_DIR "/colour-vision.js"));
  }
  void start(const std::string& look, const std::string& more = "") {
    startLinked(kLocalNoon, R"("Look": ")" + look + "\"" + (more.empty() ? "" : ", " + more));
  }
};

// Prints `figures` ({name: {vision: ratio}}) as rows of a table under `title`.
void print_table(const std::string& title, const json& figures) {
  std::printf("%s\n%-34s %7s %7s %7s %7s\n", title.c_str(), "", "normal", "protan", "deutan",
              "tritan");
  for (const auto& [name, ratios] : figures.items()) {
    std::printf("%-34s %7.2f %7.2f %7.2f %7.2f\n", name.c_str(), ratios["normal"].get<double>(),
                ratios["protanopia"].get<double>(), ratios["deuteranopia"].get<double>(),
                ratios["tritanopia"].get<double>());
  }
}

double lowest(const json& ratios) {
  double low = 21;
  for (const auto& [vision, ratio] : ratios.items()) low = std::min(low, ratio.get<double>());
  return low;
}

TEST_P(Look, EachStateIsToldByAWordOrAShapeAndByColoursEveryCookTellsApart) {
  const std::string look = GetParam();
  start(look, R"("MarkChanges": true)");
  fillScreen(1920, 1080);
  // A ready order (selected), one in progress, a void one, one back on the
  // board as recalled, one paid; the one in progress then changes.
  snapshot(run(R"js(return [
    record({num: 1, hash: 'a', status: 'Total', running: true, items: {Fries: [[]]}}),
    record({num: 2, hash: 'b', running: true, elapsed: 5000, items: {Burger: [['no onion']], Shake: [[]], Tea: [[]]}}),
    record({num: 3, hash: 'c', status: 'Void', running: true, items: {Tea: [[]]}}),
    record({num: 4, hash: 'd', status: 'Recalled', running: true, items: {Soup: [[]]}}),
    record({num: 5, hash: 'e', status: 'Paid', running: true, items: {Cake: [[]]}})])js"));
  serverSends(
      std::string(R"({"type": "order", "orderId": 2, "orderHash": "b", "orderStatus": "", "items":
                  {"Burger": [{"modifiers": ["no onion"]}, {"modifiers": ["no onion"]}], "Tea": [{}], "Cake": [{}]}})"));
  // Marks one line done: the tea.
  run(R"js(const tea = [...part(2, 'content').querySelectorAll('.order-item-line')].findIndex(l => l.textContent === '1 Tea');
           (await import('/actions.js')).toggleDoneLine(1, part(2, 'content').querySelectorAll('.order-item-line')[tea].lineIndex);)js");

  // What each state looks like and what it replaces, read off the board as
  // drawn, step by step: [mark, replaced] colour pairs, [text, background]
  // pairs, and the words and shapes that tell each state.
  const json seen = run(R"js(
    const marks = {}, texts = {}, words = {};
    const normal = window.__normal = {header: paint(part(2, 'header')), footer: paint(part(2, 'footer')),
                    border: styleOf(cardOf(2)).borderTopColor, content: paint(part(2, 'content'))};
    const lineOf = (n, text) => [...part(n, 'content').querySelectorAll('.order-item-line')]
        .find(l => l.textContent.startsWith(text));
    const modifiersOf = n => part(n, 'content').querySelector('.modifiers li');
    texts['header text'] = [styleOf(part(2, 'header')).color, normal.header];
    texts['footer text'] = [styleOf(part(2, 'footer')).color, normal.footer];
    texts['item line'] = [styleOf(lineOf(2, '2 Burger')).color, normal.content];
    texts['modifier'] = [styleOf(modifiersOf(2)).color, normal.content];

    // Ready to serve and selected: order 1; ready, not selected: order 5.
    // A footer's words of state (ready, pick, refused): the text of each
    // shown, 'none' for one not shown.
    const tagOf = (n, name) => part(n, 'footer').querySelector('.' + name + '-tag');
    const tags = n => ['ready', 'pick', 'refused'].map(name => {
      const tag = tagOf(n, name);
      return tag && styleOf(tag).display !== 'none' ? tag.textContent : 'none';
    });
    const tagText = (n, name) => [styleOf(tagOf(n, name)).color, paint(tagOf(n, name))];
    marks['ready (border)'] = [styleOf(cardOf(1)).borderTopColor, normal.border];
    words['ready'] = tags(1);
    words['ready, not selected'] = tags(5);
    if (words['ready'][0] !== 'none') {
      texts['ready tag'] = tagText(1, 'ready');
    }
    // Void: order 3.
    marks['void (lines)'] = [paint(part(3, 'content')), normal.content];
    texts['void line'] = [styleOf(part(3, 'content')).color, paint(part(3, 'content'))];
    words['void'] = [part(3, 'footer').firstChild.textContent, cardOf(3).querySelector('.x-overlay') !== null];
    // Back on the board as recalled: order 4.
    marks['recalled (footer)'] = [paint(part(4, 'footer')), normal.footer];
    texts['recalled footer text'] = [styleOf(part(4, 'footer')).color, paint(part(4, 'footer'))];
    words['recalled'] = part(4, 'footer').firstChild.textContent;
    // The lines of order 2 as the update changed them, and its done line.
    for (const [name, text] of [['new', '1 Cake'], ['changed', '2 Burger'], ['removed', '1 Shake']]) {
      const line = lineOf(2, text);
      marks[name + ' line (chip)'] = [paint(line, '::before'), paint(part(2, 'content'))];
      texts[name + ' chip text'] = [styleOf(line, '::before').color, paint(line, '::before')];
      texts[name + ' line text'] = [styleOf(line).color, paint(line)];
      words[name] = styleOf(line, '::before').content;
    }
    marks['done line'] = [styleOf(lineOf(2, '1 Tea')).color, styleOf(lineOf(2, '1 Cake')).color];
    texts['done line text'] = [styleOf(lineOf(2, '1 Tea')).color, normal.content];
    words['done'] = styleOf(lineOf(2, '1 Tea')).textDecorationLine;

    // Order 1 served and recalled: the recalled card.
    press('Enter'); press('Backspace');
    const recalled = document.querySelector('#recalledOrder .recalled');
    marks['recalled card (header)'] = [paint(recalled.querySelector('.recalled-header')), normal.header];
    texts['recalled card header text'] = [styleOf(recalled.querySelector('.recalled-header')).color,
                                          paint(recalled.querySelector('.recalled-header'))];
    words['recalled card'] = recalled.querySelector('.footer-left').textContent;
    press('Backspace');

    // Order 2, in progress, selected.
    const selectedBorder = styleOf(cardOf(2)).borderTopColor;
    marks['selected (border)'] = [selectedBorder, normal.border];
    marks['ready against selected (border)'] = [marks['ready (border)'][0], selectedBorder];
    words['selected'] = tags(2);
    if (words['selected'][1] !== 'none') {
      texts['selected tag'] = tagText(2, 'pick');
    }
    // Serve refused: the border's flashing colours, from its animation.
    press('Enter');
    const animation = styleOf(cardOf(2)).animationName.split(',')[0].trim();
    const frames = [...document.styleSheets].flatMap(sheet => [...sheet.cssRules])
        .find(rule => rule instanceof CSSKeyframesRule && rule.name === animation);
    const flashes = [...new Set([...frames.cssRules].map(frame => frame.style.borderColor))].map(colour => {
      const probe = document.body.appendChild(document.createElement('div'));
      probe.style.color = colour;
      const drawn = styleOf(probe).color;
      probe.remove();
      return drawn;
    });
    flashes.forEach((colour, i) => { marks['refused (flash ' + (i + 1) + ')'] = [colour, selectedBorder]; });
    words['refused'] = tags(2);
    if (words['refused'][2] !== 'none') {
      texts['refused tag'] = tagText(2, 'refused');
    }

    // Order 4 holds the item picked on the counts.
    const { openCounts } = await import('/all-day.js');
    (await import('/actions.js')).pickAllDayRow(openCounts().findIndex(item => item.name === 'Soup'));
    marks['holds the item (header)'] = [paint(part(4, 'header')), normal.header];
    texts['holds the item header text'] = [styleOf(part(4, 'header')).color, paint(part(4, 'header'))];
    words['holds the item'] = styleOf(part(4, 'header')).backgroundImage.split('(')[0];
    return {marks, texts, words};)js");

  // Late: 90 s on (the counts' mark has ended), order 4 and its word; order
  // 5, ready, then selected: its ready marks meet the late colour over a
  // black edge.
  tick(90000);
  const json late = run(R"js(
    const normal = window.__normal, footer = part(4, 'footer'), word = footer.querySelector('.late-word');
    const edge = element => (styleOf(element).boxShadow.match(/rgba?\([^)]*\)/) || ['none'])[0];
    const ready = part(5, 'footer').querySelector('.ready-tag');
    const readyMarks = ready ? {'ready tag (its edge on a late footer)': [edge(ready), paint(part(5, 'footer'))]} : {};
    selectedIndex = orders.findIndex(order => order.orderNum === 5); render();
    if (ready) {
      readyMarks['ready ring (its edge on a late header)'] = [edge(part(5, 'header')), paint(part(5, 'header'))];
      readyMarks['ready ring (against its edge)'] = [styleOf(cardOf(5)).borderTopColor, edge(part(5, 'header'))];
    }
    return {marks: {'late (header)': [paint(part(4, 'header')), normal.header],
                    'late (footer)': [paint(footer), normal.footer], ...readyMarks},
            texts: {'late footer text': [styleOf(footer).color, paint(footer)],
                    ...(word ? {'late word': [styleOf(word).color, paint(word)]} : {})},
            word: word && word.textContent, late: cardOf(4).classList.contains('late')};)js");
  json marks = seen["marks"], texts = seen["texts"];
  marks.update(late["marks"]);
  texts.update(late["texts"]);
  const json contrasts = run("return [table(" + marks.dump() + "), table(" + texts.dump() + ")]");
  print_table("state marks against what they replace, " + look + " look", contrasts[0]);
  print_table("texts on their backgrounds, " + look + " look", contrasts[1]);
  EXPECT_TRUE(late["late"]);

  if (look == "classic") {
    // The board as it always was: the colours alone tell the states.
    EXPECT_EQ(marks["late (footer)"][0], "rgb(255, 0, 0)");
    EXPECT_EQ(marks["late (header)"][0], marks["late (header)"][1]);
    EXPECT_EQ(marks["selected (border)"][0], "rgb(30, 144, 255)");
    EXPECT_EQ(marks["ready (border)"][0], "rgb(50, 205, 50)");
    EXPECT_EQ(marks["holds the item (header)"][0], "rgb(255, 165, 0)");
    EXPECT_EQ(marks["recalled card (header)"][0], "rgb(147, 112, 219)");
    EXPECT_EQ(seen["words"]["selected"], json({"none", "none", "none"}));
    EXPECT_TRUE(late["word"].is_null());
    return;
  }
  for (const auto& [name, ratios] : contrasts[0].items()) {
    EXPECT_GE(lowest(ratios), 3.0) << name << ": " << marks[name] << " " << ratios;
  }
  for (const auto& [name, ratios] : contrasts[1].items()) {
    EXPECT_GE(ratios["normal"].get<double>(), 4.5) << name << ": " << texts[name] << " " << ratios;
  }
  // A word or a shape for each.
  const json& words = seen["words"];
  EXPECT_EQ(late["word"], "LATE");
  EXPECT_EQ(words["ready"], json({"\u2713 READY", "\u25B6 SELECTED", "none"}));
  EXPECT_EQ(words["ready, not selected"], json({"\u2713 READY", "none", "none"}));
  EXPECT_EQ(words["selected"], json({"none", "\u25B6 SELECTED", "none"}));
  EXPECT_EQ(words["refused"], json({"none", "none", "\u2715 NOT READY"}));
  EXPECT_TRUE(marks.contains("ready ring (against its edge)"));
  EXPECT_EQ(words["void"], json::array({"Void", true}));
  EXPECT_EQ(words["recalled"], "Recalled");
  EXPECT_EQ(words["recalled card"], "Recalled");
  EXPECT_EQ(words["holds the item"], "repeating-linear-gradient");
  EXPECT_EQ(words["done"], "line-through");
  EXPECT_EQ(json::array({words["new"], words["changed"], words["removed"]}),
            json::array({"\"NEW\"", "\"CHANGED\"", "\"REMOVED\""}));
}

TEST_P(Look, TimersReadAsTheLookHasThem) {
  const std::string look = GetParam();
  start(look);
  // Nine seconds, two minutes and five, an hour and a quarter.
  snapshot(run(R"js(return [
    record({num: 1, status: 'Total', elapsed: 9000, running: true, items: {Tea: [[]]}}),
    record({num: 2, elapsed: 125000, items: {Cake: [[]]}}),
    record({num: 3, elapsed: 75 * 60000 + 2999, items: {Soup: [[]]}})])js"));
  const std::string timers =
      "return [...ordersContainer.querySelectorAll('.footer-right')].map(t => t.textContent)";
  const bool clear = look == "clear";
  EXPECT_EQ(run(timers),
            clear ? json::array({"0:09", "2:05", "75:02"}) : json::array({"9", "125", "4502"}));
  tick(1000);
  EXPECT_EQ(run(timers),
            clear ? json::array({"0:10", "2:05", "75:02"}) : json::array({"10", "125", "4502"}));
  // The full view of the selected order, and the recalled card once it is
  // served and recalled; the served list in minutes and seconds in both.
  EXPECT_EQ(
      run("press('*'); await frame(); return document.querySelector('#fullOrder .footer-right')"
          ".textContent"),
      clear ? "0:10" : "10");
  run("press('*'); press('Enter'); press('Backspace');");
  tick(5000);
  EXPECT_EQ(run("return document.querySelector('#recalledOrder .footer-right').textContent"),
            clear ? "0:15" : "15");
  EXPECT_EQ(run("press('Backspace'); press('.'); "
                "return [...document.querySelectorAll('.recent-service')].map(t => t.textContent)"),
            json::array({"0:15"}));
}

TEST_P(Look, TheStripFollowsServesRecallsAndTheTick) {
  const std::string look = GetParam();
  start(look, R"("LateAfterSeconds": 90)");
  snapshot(run(R"js(return [
    record({num: 1, status: 'Total', elapsed: 30000, running: true, items: {Tea: [[]]}}),
    record({num: 2, elapsed: 100000, running: true, items: {Cake: [[]]}}),
    record({num: 3, status: 'Void', elapsed: 2000, running: true, items: {Soup: [[]]}})])js"));
  const std::string strip = R"js(const strip = document.getElementById('speedStrip');
    return [getComputedStyle(strip).display, ...[...strip.children].map(part => part.textContent)];)js";
  if (look == "classic") {
    // No strip; the footer's figures as they were.
    run("press('Enter')");
    tick(1000);
    EXPECT_EQ(run(strip), json::array({"none", "", "", "", "", ""}));
    EXPECT_EQ(run("return avgTimes.textContent"), "30 / 0");
    return;
  }
  EXPECT_EQ(run(strip),
            json::array({"flex", "Open 3", "Late 1", "Oldest 1:40", "15 min \u2013", ""}));
  // A serve shows at once, before the next tick; the tick moves the times.
  EXPECT_EQ(run("press('Enter'); " + strip),
            json::array({"flex", "Open 2", "Late 1", "Oldest 1:40", "15 min 0:30", ""}));
  tick(5000);
  EXPECT_EQ(run(strip),
            json::array({"flex", "Open 2", "Late 1", "Oldest 1:45", "15 min 0:30", ""}));
  // A void serve has no service time.
  EXPECT_EQ(run("press('ArrowRight'); press('Enter'); " + strip),
            json::array({"flex", "Open 1", "Late 1", "Oldest 1:45", "15 min 0:30", ""}));
  // Order 1 recalled from the served list no longer counts; closed, it
  // counts again, with the time it had when it was recalled.
  EXPECT_EQ(run("press('.'); press('2'); " + strip),
            json::array({"flex", "Open 1", "Late 1", "Oldest 1:45", "15 min \u2013", ""}));
  tick(4000);
  EXPECT_EQ(run("press('Backspace'); " + strip),
            json::array({"flex", "Open 1", "Late 1", "Oldest 1:49", "15 min 0:30", ""}));
  // A quarter of an hour after that serve, it has gone from the mean.
  tick(15 * 60 * 1000);
  EXPECT_EQ(run(strip),
            json::array({"flex", "Open 1", "Late 1", "Oldest 16:49", "15 min \u2013", ""}));
}

TEST_P(Look, ACardTurnsLateInWordsOnEveryPartOfItsTicket) {
  const std::string look = GetParam();
  start(look, R"("LateAfterSeconds": 10, "Layout": "flow")");
  // A short order, one longer than a column, in two parts, and a void one,
  // which no one makes.
  snapshot(run(R"js(return [record({num: 1, elapsed: 9000, running: true, items: {Tea: [[]]}}),
                            record({num: 2, elapsed: 9000, running: true, lines: 40}),
                            record({num: 3, elapsed: 9000, running: true, status: 'Void', items: {Soup: [[]]}})])js"));
  const std::string state = R"js(await frame();
    return [...ordersContainer.querySelectorAll('.order-card')].map(card => [
      card.querySelector('.header-right').textContent.split(' ')[0], card.classList.contains('late'),
      [...card.querySelectorAll('.late-word')].map(word => word.textContent).join(),
      getComputedStyle(card.querySelector('.order-header')).backgroundColor,
      card.querySelector('.footer-right') !== null,
      getComputedStyle(card.querySelector('.order-footer')).backgroundColor]);)js";
  const json before = run(state);
  ASSERT_GE(before.size(), 4u) << before;
  for (const json& part : before) EXPECT_FALSE(part[1]) << part;
  tick(1000);
  const json after = run(state);
  ASSERT_EQ(after.size(), before.size()) << after;
  const bool clear = look == "clear";
  // Every part marked, its header coloured in the clear look, and the word
  // there beside the time, on the part that has it; the void ticket never,
  // though the classic footer turns red on it as on every other.
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(after[i].dump());
    const bool made = after[i][0] != "3";
    EXPECT_EQ(after[i][1], made);
    EXPECT_EQ(after[i][2], made && clear && after[i][4].get<bool>() ? "LATE" : "");
    EXPECT_EQ(after[i][3] != before[i][3], made && clear);
    if (!clear && after[i][4].get<bool>()) {
      EXPECT_EQ(after[i][5], "rgb(255, 0, 0)");
    }
  }
  // The first ticket selected, late and in progress, in a column of the
  // fixed window: its footer holds the status, the tag, the word and the
  // time on one line, as tall as every other footer (the packing measured
  // it so), the word and the time whole.
  const json footers = run(R"js(await frame();
    return [...ordersContainer.querySelectorAll('.order-footer')].map(footer => {
      const box = rect(footer);
      const whole = [...footer.querySelectorAll('.late-word, .footer-right')].every(e =>
          inside(rect(e), box) && e.scrollWidth <= e.clientWidth);
      return [Math.round(box.bottom - box.top), whole];
    });)js");
  ASSERT_GE(footers.size(), 3u);
  for (const json& footer : footers) {
    EXPECT_EQ(footer, footers[1]) << footers;
    EXPECT_TRUE(footer[1]) << footers;
  }
}

// A warning before late ("WarnAfterSeconds"): from that age until late,
// and for an order due at a time as long before it; late replaces it. The
// classic footer turns amber; the clear look says it in a word, on a
// footer that every cook tells from the calm one, and tells it from late
// by its header. The strip counts it; a void order is never warned.
TEST_P(Look, ACardIsWarnedBeforeItTurnsLateAndLateReplacesTheWarning) {
  const std::string look = GetParam();
  const bool clear = look == "clear";
  start(look, R"("LateAfterSeconds": 90, "WarnAfterSeconds": 60)");
  // The second is due 45 s from now: warned 15 s from now, late at 45.
  snapshot(run(R"js(return [record({num: 1, elapsed: 59000, running: true, items: {Tea: [[]]}}),
      {...record({num: 2, running: true, items: {Soup: [[]]}}), dueAt: Date.now() + 45000, releaseAt: Date.now()},
      record({num: 3, elapsed: 59000, running: true, status: 'Void', items: {Cake: [[]]}})])js"));
  // Each card: [warned, late, its word]; the strip's count.
  const std::string state = R"js(await frame();
    const { paceFigures } = await import('/pace.js');
    const config = await import('/station-config.js');
    return [1, 2, 3].map(n => [cardOf(n).classList.contains('warn'), cardOf(n).classList.contains('late'),
                               part(n, 'footer').querySelector('.warn-word, .late-word')?.textContent ?? ''])
               .concat([paceFigures(orders, config.lateAfterMs, Date.now(), config.warnAfterMs).warned]);)js";
  const std::string soon = clear ? "SOON" : "", late_word = clear ? "LATE" : "";
  const json calm = {false, false, ""}, warned = {true, false, soon},
             late = {false, true, late_word};
  const json calm_footer = run("return [paint(part(1, 'footer')), paint(part(1, 'header'))]");
  EXPECT_EQ(run(state), json::array({calm, calm, calm, 0}));
  tick(1000);
  EXPECT_EQ(run(state), json::array({warned, calm, calm, 1}));
  tick(14000);
  EXPECT_EQ(run(state), json::array({warned, warned, calm, 2}));
  const json warned_paint = run(R"js(const word = part(1, 'footer').querySelector('.warn-word');
      return [paint(part(1, 'footer')), word ? [styleOf(word).color, paint(word)] : null];)js");
  EXPECT_EQ(warned_paint[0], clear ? "rgb(86, 180, 233)" : "rgb(255, 191, 0)");
  tick(16000);
  EXPECT_EQ(run(state), json::array({late, warned, calm, 1}));
  const json late_header = run("return [paint(part(1, 'header')), paint(part(2, 'header'))]");
  tick(14000);
  EXPECT_EQ(run(state), json::array({late, late, calm, 0}));
  if (!clear) return;
  // Told apart by every cook: the warned footer from the calm one, the late
  // header from the warned one (the same as calm); the word on its ground.
  const json marks = {{"warned (footer)", {warned_paint[0], calm_footer[0]}},
                      {"late against warned (header)", late_header}};
  const json contrasts = run("return [table(" + marks.dump() + "), table(" +
                             json({{"warn word", warned_paint[1]}}).dump() + ")]");
  print_table("warned against calm and late, clear look", contrasts[0]);
  for (const auto& [name, ratios] : contrasts[0].items())
    EXPECT_GE(lowest(ratios), 3.0) << name << ": " << ratios;
  EXPECT_GE(contrasts[1]["warn word"]["normal"].get<double>(), 4.5) << contrasts[1];
}

// The capitals of the first item line on a filled 1920x1080 screen and in
// the fixed window, in the screen's pixels: the scale the page is drawn
// at times the cap height of the line's font.
TEST_P(Look, ItemLinesAreLargeEnoughToReadAcrossTheKitchen) {
  const std::string look = GetParam();
  start(look);
  snapshot(run("return Array.from({length: 12}, (_, i) => record({num: i + 1, lines: 6}))"));
  const std::string capitals = R"js(await frame();
    const line = ordersContainer.querySelector('.order-item-line');
    const context = document.createElement('canvas').getContext('2d');
    context.font = getComputedStyle(line).font;
    return context.measureText('H').actualBoundingBoxAscent;)js";
  const double fixed = run(capitals).get<double>();
  fillScreen(1920, 1080);
  const double filled = run(capitals).get<double>() * webkit_web_view_get_zoom_level(view());
  std::printf("%s look: item capitals %.1f px in the fixed window, %.1f px on a filled 1920x1080\n",
              look.c_str(), fixed, filled);
  EXPECT_GE(filled, look == "clear" ? 24 : 19);
  EXPECT_GT(filled, fixed);
}

// The clear look's footers on every board: the words of state and the
// time whole, the status giving way first, and a footer that needs a
// second line given it where the packing measured one (it breaks there),
// never one that wraps on its own, which would run its ticket taller than
// packed.
struct FooterBoard {
  const char* name;
  int width, height;  // 0: the fixed window
  const char* layout;
};

void PrintTo(const FooterBoard& board, std::ostream* out) { *out << board.name; }

class ClearFooters : public LinkedPage, public ::testing::WithParamInterface<FooterBoard> {
 protected:
  ClearFooters() { useHelpers(kHelpers); }
};

TEST_P(ClearFooters, TheWordsOfStateAndTheTimeAreNeverCut) {
  startLinked(kLocalNoon, std::string(R"("Look": "clear", "LateAfterSeconds": 60, "Layout": ")") +
                              GetParam().layout + "\"");
  if (GetParam().width > 0) fillScreen(GetParam().width, GetParam().height);
  // Late tickets of every state: in progress, totalled, paid, void, one
  // with a time of three digits of minutes, and a ready one taller than a
  // column, in parts; and a ready one in parts not yet late. Each selected
  // in turn, the one in progress refused too.
  snapshot(run(R"js(return [
    record({num: 1, elapsed: 540000, running: true, items: {Tea: [[]]}}),
    record({num: 2, status: 'Total', elapsed: 579000, running: true, items: {Soup: [[]], Cake: [[]]}}),
    record({num: 3, status: 'Paid', elapsed: 6000000, running: true, items: {Fries: [[]]}}),
    record({num: 4, status: 'Void', elapsed: 90000, running: true, items: {Shake: [[]]}}),
    record({num: 5, elapsed: 90000, running: true, items: {Burger: [['no onion']]}}),
    record({num: 6, status: 'Total', elapsed: 90000, running: true, lines: 40}),
    record({num: 7, status: 'Total', elapsed: 5000, running: true, lines: 40})])js"));
  const std::string read = R"js(await frame();
    const cards = [...ordersContainer.querySelectorAll('.order-card')];
    const shown = e => getComputedStyle(e).display !== 'none';
    return cards.map(card => {
      const footer = card.querySelector('.order-footer'), box = rect(footer);
      const words = [...footer.querySelectorAll('.state-tag, .late-word, .footer-right')].filter(shown);
      return {number: card.querySelector('.header-right').textContent,
              words: words.map(e => e.textContent),
              whole: words.every(e => inside(rect(e), box) && e.scrollWidth <= e.clientWidth + 1),
              inCard: inside(box, rect(card)),
              broken: footer.querySelector('.footer-break') !== null,
              rows: new Set([...footer.children].filter(e => shown(e) && rect(e).bottom > rect(e).top)
                  .map(e => Math.round(rect(e).top))).size};
    });)js";
  bool wrapped = false;
  for (const char* keys : {"", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight",
                           "ArrowRight", "ArrowRight Enter"}) {
    const std::string press = keys;
    for (size_t at = 0; at < press.size();) {
      const size_t end = std::min(press.find(' ', at), press.size());
      run("press('" + press.substr(at, end - at) + "')");
      at = end + 1;
    }
    const json cards = run(read);
    SCOPED_TRACE(std::string("after '") + keys + "': " + cards.dump());
    ASSERT_FALSE(cards.empty());
    for (const json& card : cards) {
      EXPECT_TRUE(card["whole"]);
      EXPECT_TRUE(card["inCard"]);
      const bool twoLines = card["rows"] == 2;
      EXPECT_EQ(twoLines, card["broken"].get<bool>())
          << "a footer wraps where the packing did not measure it so";
      wrapped = wrapped || twoLines;
      if (card["number"] == "3") {
        EXPECT_EQ(card["words"][0], "\u2713 READY") << "every ready ticket says so";
      }
      if (card["number"] == "4") {
        EXPECT_EQ(std::count(card["words"].begin(), card["words"].end(), json("LATE")), 0)
            << "a void ticket is never late";
      }
    }
  }
  if (std::string(GetParam().layout) == "flow" && GetParam().width == 1920) {
    EXPECT_TRUE(wrapped) << "no footer took a second line: the case is not tried";
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, ClearFooters,
                         ::testing::Values(FooterBoard{"FlowInTheWindow", 0, 0, "flow"},
                                           FooterBoard{"FlowFilled1920x1080", 1920, 1080, "flow"},
                                           FooterBoard{"FlowPortrait", 1080, 1920, "flow"},
                                           FooterBoard{"GridFilled1920x1080", 1920, 1080, "grid"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Looks, Look, ::testing::Values("classic", "clear"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kettlebay::testing
