// What kind of order a ticket is, in its header's centre cell, with a shape
// of its own in the clear look for each of the usual kinds; and a rush,
// which says so, stands first on the board in its arrival order and is
// heard whatever the chime setting says but "off".
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `board()`: the board's cards, each [number, centre cell, rush word].
constexpr const char* kHelpers = R"(
  const board = () => [...ordersContainer.querySelectorAll('.order-card')].map(card =>
      [card.querySelector('.header-right').textContent, card.querySelector('.header-center').textContent,
       card.querySelector('.rush-word')?.textContent ?? null, card.classList.contains('rush')]);
)";

class OrderKinds : public LinkedPage, public ::testing::WithParamInterface<const char*> {
 protected:
  OrderKinds() { useHelpers(kHelpers); }
  // Order `num` with two fries and the members `members`.
  void sendOrder(int num, const std::string& members = "{}") {
    serverSendsUpdate("{num: " + std::to_string(num) + ", items: {Fries: [[], []]}, ..." + members +
                      "}");
  }
};

TEST_P(OrderKinds, TheHeaderSaysWhatKindOfOrderItIsAndTheClearLookShapesTheUsualOnes) {
  const std::string look = GetParam();
  startLinked(kLocalNoon, R"("Layout": "flow", "Look": ")" + look + "\"");
  // [orderType, centre text, its class, its shape in the clear look]
  const json cases = json::parse(R"([
    ["Dine in", "Dine in", "kind-dine-in", "\"\u25a0\u00a0\""],
    ["TAKEAWAY", "TAKEAWAY", "kind-takeout", "\"\u25b2\u00a0\""],
    ["Delivery", "Delivery", "kind-delivery", "\"\u25cf\u00a0\""],
    ["Catering", "Catering", "", "none"],
    [null, "Pickup", "", "none"],
    ["  ", "Pickup", "", "none"],
    [5, "Pickup", "", "none"]])");
  std::string snapshot_records = "[";
  for (size_t i = 0; i < cases.size(); ++i)
    snapshot_records += (i ? ", " : "") + std::string("{...record({num: ") + std::to_string(i + 1) +
                        ", items: {Tea: [[]]}}), orderType: " + cases[i][0].dump() + "}";
  snapshot(run("return " + snapshot_records + "]"));
  fillScreen(1920, 1080);
  const json seen =
      run(R"js(return [...ordersContainer.querySelectorAll('.order-card')].map(card => {
      const cell = card.querySelector('.header-center');
      return [cell.textContent, [...cell.classList].filter(c => c.startsWith('kind-')).join(),
              getComputedStyle(cell, '::before').content];
    });)js");
  ASSERT_EQ(seen.size(), cases.size()) << seen;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].dump());
    EXPECT_EQ(seen[i][0], cases[i][1]);
    EXPECT_EQ(seen[i][1], cases[i][2]);
    EXPECT_EQ(seen[i][2], look == "clear" ? cases[i][3] : json("none"));
  }
  // An update brings its kind, and one without it takes it away.
  sendOrder(1, "{orderType: 'Delivery'}");
  sendOrder(2);
  EXPECT_EQ(run("return board().slice(0, 2).map(card => card[1])"), json({"Delivery", "Pickup"}));
}

INSTANTIATE_TEST_SUITE_P(Looks, OrderKinds, ::testing::Values("classic", "clear"));

class Rush : public OrderKinds {};

// Rush orders lead the board in the order they came, the selection staying
// on its order; an order made a rush goes up to them; each is heard with
// the first order's chime ("Chime" being "first"), the others not.
TEST_F(Rush, ARushStandsFirstInItsArrivalOrderAndIsHeardUnlessChimesAreOff) {
  startLinked();
  fillScreen(1920, 1080);
  const auto chimes = [&] { return soundsPlayed().size(); };
  sendOrder(1);
  sendOrder(2);
  run("press('ArrowRight')");
  sendOrder(3, "{priority: 'rush'}");
  tick(2000);
  sendOrder(4);
  sendOrder(5, "{priority: 'RUSH'}");
  EXPECT_EQ(chimes(), 3u) << "the first order, and the two rush orders";
  EXPECT_EQ(run("return [board(), orders[selectedIndex].orderNum]"), json::parse(R"([[
      ["3", "Pickup", "RUSH", true], ["5", "Pickup", "RUSH", true], ["1", "Pickup", null, false],
      ["2", "Pickup", null, false], ["4", "Pickup", null, false]], 2])"));
  // Next and the card keys follow the board's order.
  EXPECT_EQ(run("press('1'); const first = orders[selectedIndex].orderNum; press('ArrowRight');"
                "return [first, orders[selectedIndex].orderNum]"),
            json({3, 5}));
  sendOrder(4, "{priority: 'rush'}");
  EXPECT_EQ(run("return [board().map(card => card[0]), orders[selectedIndex].orderNum]"),
            json::parse(R"([["3", "5", "4", "1", "2"], 5])"));
  // A snapshot keeps them first too.
  snapshot(
      run("return [1, 2, 3].map(num => ({...record({num, items: {Tea: [[]]}}), "
          "priority: num === 3 ? 'Rush' : undefined}))"));
  EXPECT_EQ(run("return board().map(card => card[0])"), json({"3", "1", "2"}));
}

TEST_F(Rush, WithoutRushFirstARushKeepsItsPlaceAndWithChimesOffIsNotHeard) {
  startLinked(kLocalNoon, R"("RushFirst": false, "Chime": "off")");
  sendOrder(1);
  sendOrder(2, "{priority: 'rush'}");
  EXPECT_EQ(run("return board()"),
            json::parse(R"([["1", "Pickup", null, false], ["2", "Pickup", "RUSH", true]])"));
  EXPECT_EQ(soundsPlayed().size(), 0u);
}

}  // namespace
}  // namespace kettlebay::testing
