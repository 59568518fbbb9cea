// Paced orders: each line starts so that the order's lines finish together
// (at its due time, or its longest line's time after it came), the lines
// to make later quieter with the time left to their start, START once they
// start until the cook has had the ticket or for a minute, heard where the
// station asks; the all-day counts tell what to make now from what starts
// later, the full view shows the same marks, and a station that does not
// pace, or an order without times, shows none.
#include <filesystem>

#include "linked_page.h"
#include "test_paths.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

constexpr int64_t kSecond = 1000, kMinute = 60 * kSecond;

// `lines(n)`: order n's lines on the board, each [its text without the
// marks, later, its mark's text]; `counts()`: the all-day rows of what to
// make, each [name, now, later].
constexpr const char* kHelpers = R"(
  const cardOf = n => [...document.querySelectorAll('#ordersContainer .order-card')].find(c =>
      c.querySelector('.header-right').textContent === String(n));
  const linesIn = root => [...root.querySelectorAll('.order-item-line')].map(line => [
      line.firstChild.textContent, line.classList.contains('later'),
      line.querySelector('.start-in, .start-now')?.textContent ?? '']);
  const lines = n => linesIn(cardOf(n));
  const counts = async () => (await import('/all-day.js')).openCounts().map(i => [i.name, i.count, i.later ?? 0]);
  // A burger of 7 minutes, fries of 3, a salad of 2 and a drink that says no time.
  const paced = {Burger: [{prepSeconds: 420}], Fries: [{prepSeconds: 180}], Salad: [{prepSeconds: 120}], Cola: [{}]};
)";

class Pacing : public LinkedPage {
 protected:
  Pacing() { useHelpers(kHelpers); }
  void SetUp() override {
    LinkedPage::SetUp();
    addScript(read_text(KETTLEBAY_TEST_JS_DIR "/colour-vision.js"));
  }
  void sendOrder(int num, const std::string& items, const std::string& members = "{}") {
    serverSendsUpdate("{num: " + std::to_string(num) + ", status: 'Total', items: " + items +
                      ", ..." + members + "}");
  }
};

TEST_F(Pacing, APacedOrdersLinesStartSoThatTheyFinishTogether) {
  startLinked(kLocalNoon,
              R"("Look": "clear", "StartSound": true, "Chime": "off", "LateAfterSeconds": 600)");
  sendOrder(1, "paced");
  sendOrder(2, "{Tea: [{}]}");
  // The burger at once; the fries at 4:00, the salad at 5:00, the cola at 7:00.
  EXPECT_EQ(run("return lines(1)"),
            json::parse(R"([["1 Burger", false, ""], ["1 Fries", true, "start in 4:00"],
      ["1 Salad", true, "start in 5:00"], ["1 Cola", true, "start in 7:00"]])"));
  EXPECT_EQ(run("return counts()"), json::parse(R"([["Burger", 1, 0], ["Tea", 1, 0], ["Cola", 0, 1],
      ["Fries", 0, 1], ["Salad", 0, 1]])"));
  // The later line on its ground, for full colour vision and the three
  // simulations: 4.5:1 at least.
  const json contrast = run(R"js(const line = cardOf(1).querySelectorAll('.order-item-line')[1];
      const content = cardOf(1).querySelector('.order-content');
      return colourVision.contrasts(colourVision.parseColour(getComputedStyle(line).color),
                                    colourVision.parseColour(getComputedStyle(content).backgroundColor));)js");
  for (const auto& [vision, ratio] : contrast.items())
    EXPECT_GE(ratio.get<double>(), 4.5) << vision;
  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  const auto picture = [&](const char* name) {
    cairo_surface_t* shot = PageTest::snapshot();
    cairo_surface_write_to_png(shot, (std::string(KETTLEBAY_SCREENSHOT_DIR "/") + name).c_str());
    cairo_surface_destroy(shot);
  };
  tick(kSecond);
  EXPECT_EQ(run("return lines(1)[1]"), json::parse(R"(["1 Fries", true, "start in 3:59"])"));
  picture("paced-before.png");
  // At 4:00 the fries start: START, and the chime.
  tick(4 * kMinute - kSecond);
  EXPECT_EQ(run("return lines(1).slice(0, 3)"), json::parse(R"([["1 Burger", false, ""],
      ["1 Fries", false, "START"], ["1 Salad", true, "start in 1:00"]])"));
  EXPECT_EQ(soundsPlayed().size(), 1u);
  picture("paced-started.png");
  EXPECT_EQ(run("return counts()"),
            json::parse(R"([["Burger", 1, 0], ["Fries", 1, 0], ["Tea", 1, 0],
      ["Cola", 0, 1], ["Salad", 0, 1]])"));
  // The cook has the ticket (the selection on it, then off): its START goes.
  run("press('ArrowRight'); await frame();");
  EXPECT_EQ(run("return lines(1)[1]"), json::parse(R"(["1 Fries", false, ""])"));
  // At 5:00 the salad; its START shows for a minute unless the cook has had it.
  tick(kMinute);
  EXPECT_EQ(run("return lines(1)[2]"), json::parse(R"(["1 Salad", false, "START"])"));
  EXPECT_EQ(soundsPlayed().size(), 2u);
  // The full view shows the same marks.
  EXPECT_EQ(
      run("press('ArrowLeft'); press('*'); await frame(); const full = linesIn(fullOrder);"
          "press('Escape'); await frame(); return full"),
      json::parse(R"([["1 Burger", false, ""], ["1 Fries", false, ""], ["1 Salad", false, "START"],
      ["1 Cola", true, "start in 2:00"]])"));
  tick(kMinute);
  EXPECT_EQ(run("return lines(1)"), json::parse(R"([["1 Burger", false, ""], ["1 Fries", false, ""],
      ["1 Salad", false, ""], ["1 Cola", true, "start in 1:00"]])"));
}

// An order due at a time: its target is the due time, and it comes onto
// the board no later than its longest line allows, whatever the lead.
TEST_F(Pacing, AnOrderDueLaterIsPacedToItsDueTimeAndReleasedInTimeForItsLongestLine) {
  startLinked(kLocalNoon, R"("ReleaseBeforeSeconds": 300)");
  sendOrder(1, "paced", "{dueAt: t0 + 20 * 60000}");
  // Due at 12:20, the burger takes 7 minutes: on the board at 12:13, not 12:15.
  EXPECT_TRUE(run("return orders.length === 0"));
  tick(13 * kMinute);
  EXPECT_EQ(run("return lines(1)"),
            json::parse(R"([["1 Burger", false, ""], ["1 Fries", true, "start in 4:00"],
      ["1 Salad", true, "start in 5:00"], ["1 Cola", true, "start in 7:00"]])"));
}

// Marks only where the order says its times, and the station paces.
TEST_F(Pacing, NoMarksWithoutTimes) {
  startLinked();
  sendOrder(1, "{Burger: [{}], Fries: [{prepSeconds: 'soon'}, {prepSeconds: -5}]}");
  EXPECT_EQ(
      run("return [lines(1), await counts()]"),
      json::parse(
          R"([[["1 Burger", false, ""], ["2 Fries", false, ""]], [["Fries", 2, 0], ["Burger", 1, 0]]])"));
}

TEST_F(Pacing, NoMarksWithPacingOff) {
  startLinked(kLocalNoon, R"("Pacing": false)");
  sendOrder(1, "paced");
  EXPECT_EQ(run("return [lines(1), await counts()]"), json::parse(R"([
      [["1 Burger", false, ""], ["1 Fries", false, ""], ["1 Salad", false, ""], ["1 Cola", false, ""]],
      [["Burger", 1, 0], ["Cola", 1, 0], ["Fries", 1, 0], ["Salad", 1, 0]]])"));
}

}  // namespace
}  // namespace kettlebay::testing
