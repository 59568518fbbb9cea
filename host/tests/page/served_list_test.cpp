// The served list: the last fifty orders served, newest first, opened in the
// board's place by its key or its control; a row picked by its key or a tap
// is recalled as Recall recalls the last one.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `rows()` reads the list as [number, served, service time, key].
constexpr const char* kHelpers = R"(
  const shown = id => getComputedStyle(document.getElementById(id)).display !== 'none';
  const rows = () => [...document.querySelectorAll('#recentServed .recent-item')].map(row =>
      ['.recent-number', '.recent-time', '.recent-service', '.recent-key'].map(part => row.querySelector(part).textContent));
)";

class ServedList : public LinkedPage {
 protected:
  ServedList() { useHelpers(kHelpers); }

  // 60 orders the server lists as served (numbers 1 to 60, the n-th having
  // run n seconds), and three open orders of this display's, 101 to 103,
  // the first two served here at 12:00:30 and 12:01 after 30 and 60 seconds.
  void serveSome() {
    startLinked();
    serverSends(run(R"(
      const served = Array.from({length: 60}, (_, i) =>
          ({...record({num: i + 1, hash: 's' + (i + 1), items: {Tea: [[]]}, elapsed: (i + 1) * 1000}), served: true}));
      const open = [101, 102, 103].map(num => record({num, items: {Fries: [[]]}, status: 'Total', running: true}));
      return JSON.stringify({type: 'init', activeOrders: open, servedOrders: served, currentHour: 12});)")
                    .get<std::string>());
    tick(30000);
    run("press('Enter'); await frame();");
    tick(30000);
    run("press('Enter'); await frame();");
    // Both notices are with the server before a test counts what it got.
    ASSERT_EQ(receivedUpToNow().size(), 2u);
  }
};

TEST_F(ServedList, ShowsTheLastFiftyNewestFirstInTheBoardsPlace) {
  serveSome();
  EXPECT_EQ(
      run("press('.'); await frame(); return [shown('recentServed'), shown('ordersContainer'), "
          "['buttons', 'footer', 'clock', 'recentBtn', 'allDayBtn'].every(shown), "
          "recentBtn.classList.contains('open'), rows().length]"),
      json::parse("[true, false, true, true, 50]"));
  // Served here: when, and how long it ran; the server's own: how long only.
  EXPECT_EQ(run("return rows().slice(0, 3).concat(rows().slice(8, 10), [rows().at(-1)])"),
            json::parse(R"([
    ["102", "served 12:01", "1:00", "1"], ["101", "served 12:00", "0:30", "2"], ["60", "", "1:00", "3"],
    ["54", "", "0:54", "9"], ["53", "", "0:53", ""], ["13", "", "0:13", ""]])"));
  EXPECT_TRUE(run(
      "return [...document.querySelectorAll('.recent-item')].every(r => r.textContent.startsWith("
      "r.querySelector('.recent-number').textContent))"));
  // The key again, Escape and the control close it and open it.
  EXPECT_EQ(run("const open = () => [shown('recentServed'), shown('ordersContainer')]; press('.'); "
                "await frame();"
                "const closed = open(); tap(recentBtn); await frame(); const opened = open();"
                "press('Escape'); await frame(); return [closed, opened, open()]"),
            json::parse("[[false, true], [true, false], [false, true]]"));
}

TEST_F(ServedList, APickedRowIsRecalledAndTheRecallBeforeItClosesWithItsTime) {
  serveSome();
  // Its key recalls the third row's order as Recall does, and closes the list.
  EXPECT_EQ(
      run("press('.'); await frame(); press('3'); await frame(); "
          "return [recalledOrder.orderNum, recalledOrder.status, recalledOrder.runningSince === "
          "Date.now(), "
          "shown('recentServed'), shown('ordersContainer'), "
          "document.querySelector('#recalledOrder .recalled-footer .footer-left').textContent]"),
      json::parse(R"([60, "Recalled", true, false, true, "Recalled"])"));
  // A tap on the twelfth row, beyond the keys: the recall shown closes, its
  // time recorded as Recall's closing records it, and the row's order shows.
  tick(5000);
  EXPECT_EQ(run("const before = servedTimesThisHour.length; press('.'); await frame();"
                "tap(document.querySelectorAll('.recent-item')[11]); await frame();"
                "return [recalledOrder.orderNum, servedTimesThisHour.slice(before), "
                "shown('recentServed'),"
                "ordersHistory.find(o => o.orderNum === 60).runningSince]"),
            json::parse("[51, [60000], false, null]"));
  // Recall closes it as it closes the last one.
  EXPECT_EQ(run("press('Backspace'); await frame(); return recalledOrder"), nullptr);
}

TEST_F(ServedList, ServeWithTheListOpenShowsTheBoardFirstAndServesNothing) {
  serveSome();
  const size_t frames = received().size();
  EXPECT_EQ(run("press('.'); await frame(); press('Enter'); await frame();"
                "return [shown('recentServed'), shown('ordersContainer'), orders.length]"),
            json::parse("[false, true, 1]"));
  EXPECT_EQ(receivedUpToNow().size(), frames);
  run("press('Enter'); await frame();");
  EXPECT_EQ(run("return orders.length"), 0);
}

}  // namespace
}  // namespace kettlebay::testing
