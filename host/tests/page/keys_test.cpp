// Keys in the real page, as a bump bar or a keypad types them, and the
// station's own late threshold.
#include <string>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `fries`: what the orders have in common, one Fries running from now
// (record() gives order n the identity 'h' + n); state() is [selectedIndex,
// active orders, served orders, number of the recalled order].
constexpr const char* kHelpers = R"(
  const fries = {items: {Fries: [[]]}, running: true};
  const state = () => [selectedIndex, orders.map(o => o.orderNum), ordersHistory.length,
                       recalledOrder && recalledOrder.orderNum];
)";

class Keys : public LinkedPage {
 protected:
  Keys() { useHelpers(kHelpers); }
  // Five finished orders (the fifth beyond the board), the second selected,
  // and one order served earlier.
  json pressOnBusyBoard(const std::string& key, const std::string& init = "{}") {
    return run(R"(
      if (recalledOrder) toggleRecall();
      orders = [1, 2, 3, 4, 5].map(n => record({...fries, num: n, status: 'Total'}));
      ordersHistory = [Object.assign(record({...fries, num: 9, status: 'Total'}), {served: true})];
      selectedIndex = 1; render();
      const prevented = press()" +
               key + ", " + init + R"();
      return [prevented, ...state()];)");
  }
};

TEST_F(Keys, EveryDefaultKeyRunsItsAction) {
  startLinked();
  struct Case {
    const char* key;       // JavaScript text
    const char* expected;  // [prevented, selectedIndex, active, served, recalled]
  };
  const Case cases[] = {
      {"'Enter'", "[true, 1, [1, 3, 4, 5], 2, null]"},
      {"' '", "[true, 1, [1, 3, 4, 5], 2, null]"},
      {"'ArrowRight'", "[true, 2, [1, 2, 3, 4, 5], 1, null]"},
      {"'ArrowDown'", "[true, 2, [1, 2, 3, 4, 5], 1, null]"},
      {"'+'", "[true, 2, [1, 2, 3, 4, 5], 1, null]"},
      {"'ArrowLeft'", "[true, 0, [1, 2, 3, 4, 5], 1, null]"},
      {"'ArrowUp'", "[true, 0, [1, 2, 3, 4, 5], 1, null]"},
      {"'Backspace'", "[true, 1, [1, 2, 3, 4, 5], 1, 9]"},
      {"'-'", "[true, 1, [1, 2, 3, 4, 5], 1, 9]"},
      {"'1'", "[true, 0, [1, 2, 3, 4, 5], 1, null]"},
      {"'2'", "[true, 1, [1, 2, 3, 4, 5], 1, null]"},
      {"'3'", "[true, 2, [1, 2, 3, 4, 5], 1, null]"},
      {"'4'", "[true, 3, [1, 2, 3, 4, 5], 1, null]"},
      // The fifth order has no card on the fixed board: its card key does nothing.
      {"'5'", "[true, 1, [1, 2, 3, 4, 5], 1, null]"},
      // Unmapped keys keep their default action and change nothing.
      {"'a'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
      {"'Tab'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(pressOnBusyBoard(c.key), json::parse(c.expected));
  }
  // The keys' serves went out as the button's do, and an unfinished order is refused.
  EXPECT_EQ(receivedUpToNow().size(), 2u);
  EXPECT_EQ(received()[0], R"({"type":"serve","orderId":"h2","orderHash":"h2","elapsed":0})");
  EXPECT_EQ(run("orders = [record({...fries, num: 1, status: 'Total'}), "
                "record({...fries, num: 2, status: 'Cooking'})]; selectedIndex = 1;"
                "render(); press('Enter');"
                "return [orders.length, document.querySelectorAll('.flash-border').length]"),
            json({2, 1}));
}

TEST_F(Keys, PreviousWrapsAndCardKeysNeedTheirCard) {
  startLinked();
  // From the first order back to the last, also when it is off the board.
  EXPECT_EQ(
      run(R"(orders = [1, 2, 3, 4, 5, 6].map(n => record({...fries, num: n, status: 'Total'})); selectedIndex = 0; render();
    press('ArrowLeft'); const wrapped = selectedIndex;
    press('ArrowUp'); return [wrapped, selectedIndex,
      document.querySelectorAll('.order-card.completed, .order-card.selected').length];)"),
      json({5, 4, 0}));
  // Two cards: the third and fourth card keys do nothing.
  EXPECT_EQ(run(R"(orders = [record({...fries, num: 1, status: 'Total'}),
                             record({...fries, num: 2, status: 'Total'})]; selectedIndex = 1; render();
    press('3'); press('4'); const kept = selectedIndex; press('1');
    return [kept, selectedIndex];)"),
            json({1, 0}));
  // No order at all: nothing moves.
  EXPECT_EQ(run("orders = []; selectedIndex = 0; render(); press('ArrowLeft'); press('ArrowRight');"
                "press('1'); return selectedIndex;"),
            0);
}

TEST_F(Keys, WhileARecallIsShownOnlyServeAndRecallWork) {
  startLinked();
  EXPECT_EQ(
      run(R"(orders = [1, 2, 3].map(n => record({...fries, num: n, status: 'Total'})); selectedIndex = 1;
    ordersHistory = [Object.assign(record({...fries, num: 9, status: 'Total'}), {served: true})]; render();
    press('Backspace');
    press('ArrowRight'); press('ArrowLeft'); press('3');
    const during = state();
    press('Enter');
    const served = state();
    press('-');
    return [during, served, state()];)"),
      json::parse(R"([[1, [1, 2, 3], 1, 9], [1, [1, 3], 2, 9], [1, [1, 3], 2, null]])"));
}

TEST_F(Keys, ModifiedAndRepeatedKeysRunNothing) {
  startLinked();
  struct Case {
    const char* init;
    bool prevented;
  };
  const Case cases[] = {
      {"{ctrlKey: true}", false},
      {"{altKey: true}", false},
      {"{metaKey: true}", false},
      {"{ctrlKey: true, shiftKey: true}", false},
      // A held key: the repeats are swallowed, so a focused button is not
      // pressed either.
      {"{repeat: true}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init);
    for (const char* key : {"'Enter'", "'ArrowRight'", "'Backspace'", "'1'"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(pressOnBusyBoard(key, c.init), json({c.prevented, 1, {1, 2, 3, 4, 5}, 1, nullptr}));
    }
  }
  // Shift alone is allowed: "+" is typed with it.
  EXPECT_EQ(pressOnBusyBoard("'+'", "{shiftKey: true}"),
            json({true, 2, {1, 2, 3, 4, 5}, 1, nullptr}));
}

TEST_F(Keys, AStationMapReplacesTheDefaultsAndSkipsBadMembers) {
  startLinked(kLocalNoon,
              R"("Keys": {"a": "serve", "F13": "next", "b": "previous", "Enter": "bogus",
                          "c": 5, "d": "card4", "e": "recall"})");
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"'a'", "[true, 1, [1, 3, 4, 5], 2, null]"},
      {"'F13'", "[true, 2, [1, 2, 3, 4, 5], 1, null]"},
      {"'b'", "[true, 0, [1, 2, 3, 4, 5], 1, null]"},
      {"'d'", "[true, 3, [1, 2, 3, 4, 5], 1, null]"},
      {"'e'", "[true, 1, [1, 2, 3, 4, 5], 1, 9]"},
      // Taken away: the defaults are gone, and a skipped member maps nothing.
      {"'Enter'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
      {"'c'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
      {"'ArrowRight'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
      {"'1'", "[false, 1, [1, 2, 3, 4, 5], 1, null]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(pressOnBusyBoard(c.key), json::parse(c.expected));
  }
  const auto errors = consoleErrors();
  // One line for the member, naming each key skipped.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Keys\": \"Enter\" is "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(", \"c\" is "), std::string::npos) << errors[0];
  EXPECT_TRUE(server_.open_link());
}

class KeysNoObject : public Keys, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysNoObject, GiveTheDefaults) {
  startLinked(kLocalNoon, std::string(R"("Keys": )") + GetParam());
  EXPECT_EQ(pressOnBusyBoard("'ArrowRight'"), json({true, 2, {1, 2, 3, 4, 5}, 1, nullptr}));
  const auto errors = consoleErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("station configuration ../src/config.json: \"Keys\" is ", 0), 0u)
      << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysNoObject,
                         ::testing::Values(R"("Enter")", "[]", "null", "3", "true"),
                         [](const auto& info) { return test_case_name(info.param) + "_"; });

// The late threshold of the station: the footer of a card, and of the
// recalled card, turns red when the order's time reaches it.
struct LateCase {
  const char* member;  // "" for none
  int late_after_ms;
  bool error;
};

class LateAfter : public Keys, public ::testing::WithParamInterface<LateCase> {};

const LateCase kLateCases[] = {
    {"", 90000, false},
    {R"("LateAfterSeconds": 30)", 30000, false},
    {R"("LateAfterSeconds": 2.5)", 2500, false},
    {R"("LateAfterSeconds": 0)", 90000, true},
    {R"("LateAfterSeconds": -5)", 90000, true},
    {R"("LateAfterSeconds": "30")", 90000, true},
    {R"("LateAfterSeconds": null)", 90000, true},
    {R"("LateAfterSeconds": [30])", 90000, true},
};

TEST_P(LateAfter, TheStationSetsWhenAnOrderTurnsLate) {
  const LateCase& c = GetParam();
  const std::string footers = R"(return [...document.querySelectorAll(
      '.order-footer, .recalled-footer')].map(f => f.style.backgroundColor);)";
  startLinked(kLocalNoon, c.member);
  run(R"(orders = [record({...fries, num: 1, status: 'Total'})];
    recalledOrder = Object.assign(record({...fries, num: 9, status: 'Recalled'}), {served: true}); render();)");
  tick(c.late_after_ms - 1);
  EXPECT_EQ(eval(footers), json({"rgb(59, 68, 96)", "rgb(147, 112, 219)"}));
  tick(1000);
  EXPECT_EQ(eval(footers), json({"red", "red"}));
  const auto errors = consoleErrors();
  ASSERT_EQ(errors.size(), c.error ? 1u : 0u);
  if (c.error) {
    EXPECT_NE(errors[0].find(": \"LateAfterSeconds\" is "), std::string::npos) << errors[0];
  }
  EXPECT_TRUE(server_.open_link());  // a bad value never keeps the link shut
}

INSTANTIATE_TEST_SUITE_P(Keys, LateAfter, ::testing::ValuesIn(kLateCases), [](const auto& info) {
  return "case" + std::to_string(info.index) + "_" + test_case_name(info.param.member);
});

}  // namespace
}  // namespace kettlebay::testing
