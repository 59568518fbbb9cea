// Changed lines marked on a ticket: what an update or a reconnect's snapshot
// added, changed or took away on an order already shown, until the cook
// has had the ticket; on the cards and in the full view.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `total`: what the orders have in common, "Total" and running from now;
// `lines(n)` reads card n's item lines as [text, marks], the marks its
// classes other than `order-item-line`; `word(line)` is what the mark says
// beside it.
constexpr const char* kHelpers = R"js(
  const total = {status: 'Total', running: true};
  const marksOf = line => [...line.classList].filter(c => c !== 'order-item-line').join(' ');
  const linesIn = box => [...box.querySelectorAll('.order-item-line')].map(l => [l.textContent, marksOf(l)]);
  const lines = n => linesIn(ordersContainer.children[n]);
  const word = line => getComputedStyle(line, '::before').content;
)js";

// Three orders; the update of the second adds a burger, doubles the fries
// and drops the soup with its modifier.
constexpr const char* kOrders = R"js([
  record({...total, num: 1, hash: 'a', items: {Tea: [[]]}}),
  record({...total, num: 2, hash: 'b', items: {Fries: [[]], Soup: [['no salt']], Shake: [['vanilla']]}}),
  record({...total, num: 3, hash: 'c', items: {Cake: [[]]}})])js";

// The update of order b with `items` (the text of its item map, in the
// order the ticket shows them).
std::string updateOfB(const std::string& items) {
  return R"js({"type": "order", "orderId": 2, "orderHash": "b", "orderStatus": "Total", "items": )js" +
         items + "}";
}
constexpr const char* kMoreFriesABurgerNoSoup =
    R"js({"Fries": [{}, {}], "Shake": [{"modifiers": ["vanilla"]}], "Burger": [{"modifiers": ["no onion"]}]})js";

class ChangedLines : public LinkedPage {
 protected:
  ChangedLines() { useHelpers(kHelpers); }
  void start(const std::string& settings) {
    startLinked(kLocalNoon, settings);
    snapshot(run("return " + std::string(kOrders)));
  }
};

TEST_F(ChangedLines, AnUpdateMarksWhatIsNewChangedAndGoneUntilTheCookHasHadTheTicket) {
  start(R"js("MarkChanges": true)js");
  // A first appearance carries no marks.
  EXPECT_EQ(run("return lines(1)"),
            json::parse(R"js([["1 Fries", ""], ["1 Shake", ""], ["1 Soup", ""]])js"));

  serverSends(updateOfB(kMoreFriesABurgerNoSoup));
  // The removed soup stays, struck through with its modifiers; each mark is
  // a colour and a word.
  EXPECT_EQ(run("return lines(1)"), json::parse(R"js([
    ["2 Fries (was 1)", "changed"], ["1 Shake", ""], ["1 Burger", "added"], ["1 Soup", "removed"]])js"));
  EXPECT_EQ(run(R"js(const card = ordersContainer.children[1];
                   const [fries, shake, burger, soup] = card.querySelectorAll('.order-item-line');
                   const soupModifiers = soup.nextElementSibling;
                   return [fries.querySelector('.was-count').textContent, word(fries), word(burger), word(soup),
                           getComputedStyle(soup).textDecorationLine, soupModifiers.textContent,
                           getComputedStyle(soupModifiers).textDecorationLine,
                           getComputedStyle(fries).backgroundColor !== getComputedStyle(shake).backgroundColor])js"),
            json::parse(
                R"js(["(was 1)", "\"CHANGED\"", "\"NEW\"", "\"REMOVED\"", "line-through", "no salt",
                            "line-through", true])js"));
  EXPECT_EQ(run("return [lines(0), lines(2)]"),
            json::parse(R"js([[["1 Tea", ""]], [["1 Cake", ""]]])js"));

  // The removed line counts nowhere: not in the counts, and a tap on it
  // marks nothing done; a tap on the card selects it and keeps the marks.
  EXPECT_EQ(run(R"js(const { openCounts } = await import('/all-day.js');
                   const card = () => ordersContainer.children[1];
                   tap(card().querySelector('.order-item-line.removed')); await frame();
                   const selected = selectedIndex;
                   tap(card().querySelector('.order-item-line.removed')); await frame();
                   return [openCounts().map(item => item.name), selected,
                           card().querySelectorAll('.done').length, lines(1).map(line => line[1])])js"),
            json::parse(R"js([["Fries", "Burger", "Cake", "Shake", "Tea"], 1, 0,
                            ["changed", "", "added", "removed"]])js"));

  // The full view shows the same marks.
  EXPECT_EQ(
      run("press('*'); await frame(); const shown = linesIn(fullOrder);"
          "press('Escape'); await frame(); return shown"),
      json::parse(R"js([["2 Fries (was 1)", "changed"], ["1 Shake", ""], ["1 Burger", "added"],
                            ["1 Soup", "removed"]])js"));

  // Time alone does not end them; the selection moving off the ticket does.
  tick(120000);
  EXPECT_EQ(run("return lines(1).map(line => line[1])"), json({"changed", "", "added", "removed"}));
  EXPECT_EQ(run("press('ArrowRight'); await frame(); return lines(1)"),
            json::parse(R"js([["2 Fries", ""], ["1 Shake", ""], ["1 Burger", ""]])js"));
}

TEST_F(ChangedLines, MarksBuildUpAgainstTheTicketAsTheCookHadItAndEndWithTheOrder) {
  start(R"js("MarkChanges": true)js");
  serverSends(updateOfB(kMoreFriesABurgerNoSoup));
  // A second update: the burger goes again, so only the fries and the soup
  // stay marked, against what the cook last had.
  serverSends(updateOfB(R"js({"Fries": [{}, {}], "Shake": [{"modifiers": ["vanilla"]}]})js"));
  EXPECT_EQ(run("return lines(1)"),
            json::parse(
                R"js([["2 Fries (was 1)", "changed"], ["1 Shake", ""], ["1 Soup", "removed"]])js"));

  // A snapshot after a reconnect marks what changed while the link was down.
  snapshot(run(
      R"js(return [record({...total, num: 1, hash: 'a', items: {Tea: [[], [], []]}}),
                   record({...total, num: 2, hash: 'b', items: {Fries: [[], []], Shake: [['vanilla']]}}),
                            record({...total, num: 3, hash: 'c', items: {Cake: [[]]}})])js"));
  EXPECT_EQ(run("return [lines(0), lines(1), lines(2)]"), json::parse(R"js([
    [["3 Tea (was 1)", "changed"]],
    [["2 Fries (was 1)", "changed"], ["1 Shake", ""], ["1 Soup", "removed"]],
    [["1 Cake", ""]]])js"));

  // Served, its marks end with it: the recalled card shows none.
  run("press('Enter'); await frame(); press('Backspace'); await frame();");
  EXPECT_EQ(run("return linesIn(document.getElementById('recalledOrder'))"),
            json::parse(R"js([["3 Tea", ""]])js"));
}

TEST_F(ChangedLines, WithoutTheSettingAnUpdateRedrawsUnmarked) {
  start("");
  serverSends(updateOfB(kMoreFriesABurgerNoSoup));
  EXPECT_EQ(run("return lines(1)"),
            json::parse(R"js([["2 Fries", ""], ["1 Shake", ""], ["1 Burger", ""]])js"));
}

}  // namespace
}  // namespace kettlebay::testing
