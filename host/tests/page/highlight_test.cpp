// Allergy notes and special instructions a station flags: the matched lines
// and modifiers with their labels on every kind of ticket, the banner that
// names them until the cook has had the ticket, the counts' labels, and the
// rules that cannot be used.
#include <algorithm>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

constexpr const char* kRules =
    R"("Highlight": [{"label": "VEGAN", "words": ["vegan"]}, {"label": "ALLERGY", "words": ["peanut", "gluten free"]}])";

// `flags(card)` reads a card's flagged elements as [label, text after it],
// its banner as [text, unseen] (null without one) and whether it is
// flagged; `contrast(element)` the contrast of its text on its background.
constexpr const char* kHelpers = R"js(
  window.flags = card => ({
    marked: [...card.querySelectorAll('.highlight')].map(e =>
        [e.querySelector('.highlight-label').textContent, e.lastChild.textContent]),
    banner: card.querySelector('.flag-banner') &&
        [card.querySelector('.flag-banner').textContent, card.querySelector('.flag-banner').classList.contains('unseen')],
    flagged: card.classList.contains('flagged')});
  window.cardOf = n => [...document.querySelectorAll('#ordersContainer .order-card')]
      .find(c => c.querySelector('.header-right').textContent.startsWith(String(n)));
  const luminance = colour => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map(v => v / 255)
        .map(c => c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  window.contrast = element => {
    const a = luminance(getComputedStyle(element).color), b = luminance(getComputedStyle(element).backgroundColor);
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  };
)js";

json order(int number, const json& items, const json& status = "Total") {
  return {{"orderNum", number},      {"orderId", "h" + std::to_string(number)},
          {"items", items},          {"elapsed", 0},
          {"runningSince", nullptr}, {"served", false},
          {"status", status}};
}

const json kSatay = {{"Satay", {{{"modifiers", {"no peanut"}}}}},
                     {"Vegan burger", {json::object()}},
                     {"Fries", {{{"modifiers", {"large"}}}}}};
const json kTea = {{"Tea", {json::object()}}};

class Highlight : public LinkedPage, public ::testing::WithParamInterface<const char*> {
 protected:
  void start(const std::string& more = "") {
    startLinked(kLocalNoon, std::string(kRules) + ", \"Layout\": \"" + GetParam() + "\"" + more);
    eval(kHelpers);
  }
};

TEST_P(Highlight, FlagsLinesWithTheirLabelsAndNamesThemInTheHeaderUntilTheCookHasHadTheTicket) {
  start();
  snapshot({order(1, kSatay), order(2, kTea)});
  // The matched item and modifier carry their rule's label before their
  // unchanged text; the ticket names each label once, in the rules' order,
  // unseen (a snapshot is not having had it).
  EXPECT_EQ(eval("return [flags(cardOf(1)), flags(cardOf(2))]"),
            json::parse(R"([{"marked": [["ALLERGY", "no peanut"], ["VEGAN", "1 Vegan burger"]],
                             "banner": ["VEGAN ALLERGY", true], "flagged": true},
                            {"marked": [], "banner": null, "flagged": false}])"));
  EXPECT_EQ(
      eval("return getComputedStyle(cardOf(1).querySelector('.flag-banner')).animationDuration"),
      "1s")
      << "the banner flashes once a second";
  // Each label and each flagged line reads at 4.5:1 or more.
  EXPECT_TRUE(
      eval("return [...cardOf(1).querySelectorAll('.highlight, .highlight-label, .flag-banner')]"
           ".every(e => contrast(e) >= 4.5)"));

  const json plainChange = {{"type", "order"},
                            {"orderId", 1},
                            {"orderHash", "h1"},
                            {"orderStatus", "Total"},
                            {"items",
                             {{"Satay", {{{"modifiers", {"no peanut"}}}}},
                              {"Vegan burger", {json::object()}},
                              {"Fries", {json::object()}}}}};
  const json flaggedChange = {
      {"type", "order"},
      {"orderId", 1},
      {"orderHash", "h1"},
      {"orderStatus", "Total"},
      {"items",
       {{"Satay", {{{"modifiers", {"no peanut"}}}}}, {"Bun", {{{"modifiers", {"Gluten free"}}}}}}}};
  struct Step {
    const char* what;
    std::string press;
    const json* update;
    bool unseen;
  };
  const Step steps[] = {
      {"the selection moves off: the cook has had it", "ArrowRight", nullptr, false},
      {"an update without a new flagged line leaves it seen", "", &plainChange, false},
      {"an update that brings a flagged line makes it unseen again", "", &flaggedChange, true},
      {"selected, then left again", "ArrowLeft ArrowRight", nullptr, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.update) serverSends(*step.update);
    for (size_t at = 0; at < step.press.size();) {
      const size_t end = std::min(step.press.find(' ', at), step.press.size());
      eval("press('" + step.press.substr(at, end - at) + "')");
      at = end + 1;
    }
    EXPECT_EQ(eval("return flags(cardOf(1)).banner[1]"), step.unseen);
  }
}

TEST_P(Highlight, TheFullViewTheRecalledCardAndTheCountsShowTheLabels) {
  start();
  snapshot({order(1, kSatay), order(2, kTea)});
  EXPECT_EQ(eval("press('*'); return [...document.querySelectorAll('#fullOrder "
                 ".highlight-label')].map(e => e.textContent)"),
            json({"ALLERGY", "VEGAN"}));
  eval("press('Escape'); press('Enter'); press('Backspace');");
  EXPECT_EQ(eval("const card = document.querySelector('#recalledOrder .recalled'); return "
                 "[flags(card).marked.length, "
                 "flags(card).banner]"),
            json({2, {"VEGAN ALLERGY", false}}))
      << "served, the ticket counts as had";
  eval("press('Backspace'); press('/');");
  EXPECT_EQ(eval("return [...allDay.querySelectorAll('.highlight')].map(row => "
                 "[row.querySelector('.highlight-label').textContent, "
                 "row.querySelector('.all-day-name').textContent])"),
            json::array())
      << "the served order's lines have left the counts";
  snapshot(json::array({order(3, kSatay)}));
  EXPECT_EQ(eval("if (!allDay.classList.contains('pinned') && getComputedStyle(allDay).display === "
                 "'none') press('/');"
                 "return [...allDay.querySelectorAll('.highlight')].map(row => "
                 "[row.querySelector('.highlight-label').textContent, "
                 "row.querySelector('.all-day-name').textContent])"
                 ".sort()"),
            json::parse(R"([["ALLERGY", "no peanut"], ["VEGAN", "Vegan burger"]])"));
}

// What the cook has had outlives the web process: a page started again after
// a crash shows the changed lines' marks and the unseen banners as the page
// before it did, from the host's copies.
TEST_P(Highlight, TheMarksAndTheUnseenBannersComeBackAfterTheWebProcessIsKilled) {
  start(R"(, "MarkChanges": true)");
  const json orders = json::array({order(1, kSatay), order(2, kSatay), order(3, kTea)});
  snapshot(orders);
  // The cook has had order 1; then order 1's fries and order 3 change.
  eval("press('ArrowRight')");
  json changed = orders;
  changed[0]["items"]["Fries"] = json::array({json::object()});
  changed[2]["items"]["Cake"] = json::array({json::object()});
  for (const json& record : {changed[0], changed[2]})
    serverSends(json{{"type", "order"},
                     {"orderId", record["orderNum"]},
                     {"orderHash", record["orderId"]},
                     {"orderStatus", "Total"},
                     {"items", record["items"]}});
  const std::string read = R"(
    const marks = n => [...cardOf(n).querySelectorAll('.order-item-line')]
        .map(l => [l.lastChild.textContent, [...l.classList].filter(c => c !== 'order-item-line' && c !== 'highlight').join(' ')]);
    return [1, 2, 3].map(n => [flags(cardOf(n)).banner, marks(n)]))";
  const json before = eval(read);
  EXPECT_EQ(before, json::parse(R"([
    [["VEGAN ALLERGY", false], [["1 Fries", "added"], ["1 Satay", ""], ["1 Vegan burger", ""], ["1 Fries", "removed"]]],
    [["VEGAN ALLERGY", true], [["1 Fries", ""], ["1 Satay", ""], ["1 Vegan burger", ""]]],
    [null, [["1 Cake", "added"], ["1 Tea", ""]]]])"));

  restartLinked();
  eval(kHelpers);
  // The server's snapshot on the new link holds the orders as they now stand.
  snapshot(changed);
  EXPECT_EQ(eval(read), before);
  // The new page's selection starts on order 1; the cook has had orders 1
  // and 2 now: the kept copies follow.
  eval("press('ArrowRight'); press('ArrowRight')");
  EXPECT_EQ(
      eval(
          "return Promise.all(['had_items', 'flags_seen'].map(list =>"
          " hostBridge.invoke('station.kept_' + list, {}).then(l => l.map(e => e.order).sort())))"),
      json::parse(R"([["h3"], ["h1", "h2"]])"));
}

// A flagged note that the board has no room for is never out of view
// unannounced: where a line or a ticket is cut, the flagged lines it hides
// are named on its "+N more".
TEST_P(Highlight, AFlaggedNoteACutHidesIsNamedOnItsMarker) {
  start();
  // `inView(n)`: the labels of order n's flagged lines in view, and of the
  // markers in view that name what they hide.
  eval(R"js(window.inView = n => {
      const parts = [...ordersContainer.querySelectorAll('.order-card')]
          .filter(c => c.querySelector('.header-right').textContent.startsWith(String(n) + ' ') ||
                       c.querySelector('.header-right').textContent === String(n));
      const shown = e => !e.closest('.cut-line') && parts.some(c => visible(e, rect(c)));
      return {banner: parts.length > 0 && flags(parts[0]).banner !== null,
              lines: parts.flatMap(c => [...c.querySelectorAll('.highlight')].filter(shown)).length,
              markers: parts.flatMap(c => [...c.querySelectorAll('.more-lines')].filter(shown).map(m => m.textContent))};
    };)js");
  json toppings = json::array();
  for (int i = 1; i <= 40; ++i)
    toppings.push_back(i == 38 ? "peanut allergy" : "topping " + std::to_string(i));
  json many = json::object();
  for (int i = 1; i <= 60; ++i) many["Dish " + std::to_string(i)] = json::array({json::object()});
  many["Satay"] = json::array({{{"modifiers", {"no peanut"}}}});
  const struct {
    const char* what;
    json orders;
    int number;
  } cases[] = {
      {"a line of 40 modifiers, the 38th flagged, alone",
       json::array({order(1, {{"Pizza", json::array({{{"modifiers", toppings}}})}})}), 1},
      {"a ticket of 61 lines, the last flagged, after another",
       json::array({order(2, kTea), order(3, many)}), 3},
  };
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{1920, 1080}}) {
    if (width > 0) fillScreen(width, height);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (width > 0 ? ", filled 1920x1080" : ", in the window"));
      snapshot(c.orders);
      const json seen = eval("await frame(); return inView(" + std::to_string(c.number) + ")");
      EXPECT_TRUE(seen["banner"]) << seen;
      const bool named =
          std::any_of(seen["markers"].begin(), seen["markers"].end(), [](const json& m) {
            return m.get<std::string>().find(" \u00b7 ALLERGY") != std::string::npos;
          });
      EXPECT_TRUE(seen["lines"].get<int>() > 0 || named) << seen;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Highlight, ::testing::Values("grid", "flow"),
                         [](const auto& info) { return std::string(info.param); });

class HighlightSettings : public LinkedPage {};

TEST_F(HighlightSettings, ARuleThatCannotBeUsedIsOneLineOnTheConsoleAndTheOthersApply) {
  startLinked(
      kLocalNoon,
      R"("Highlight": [{"label": "ALLERGY", "words": ["peanut"]}, {"label": "NUT", "words": "nut"}])");
  snapshot(json::array({order(1, kSatay)}));
  const std::vector<std::string> errors = consoleErrors();
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "station configuration ../src/config.json: \"Highlight\" rule 2: \"words\" "
                      "is string \"nut\", "
                      "not a list of texts; the rule is not used"),
            errors.end());
  EXPECT_EQ(eval("return document.querySelector('.flag-banner').textContent"), "ALLERGY");
}

}  // namespace
}  // namespace kettlebay::testing
