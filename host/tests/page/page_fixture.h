// A fresh web view per test, built by the host library exactly as the display
// builds it, loaded from the app origin inside a real window.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page_harness.h"
#include "patience.h"
#include "waits.h"

namespace kettlebay::testing {

// A parameterised test's name from its case's text: letters and digits,
// the rest "_".
inline std::string test_case_name(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

// Boxes read in the page (rect() of helpers.js): whether `r` lies within
// `outer`, to half a pixel; whether `a` and `b` do not overlap.
inline bool inside(const nlohmann::json& r, const nlohmann::json& outer) {
  return r["left"] >= outer["left"].get<double>() - 0.5 &&
         r["right"] <= outer["right"].get<double>() + 0.5 &&
         r["top"] >= outer["top"].get<double>() - 0.5 &&
         r["bottom"] <= outer["bottom"].get<double>() + 0.5;
}

inline bool apart(const nlohmann::json& a, const nlohmann::json& b) {
  return a["bottom"] <= b["top"] || b["bottom"] <= a["top"] || a["right"] <= b["left"] ||
         b["right"] <= a["left"];
}

class PageTest : public ::testing::Test {
 public:
  // Links the page handed to the desktop opener during this test.
  static std::vector<std::string>& openedLinks();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `source` in the main frame at document start, ahead of the page's
  // own scripts. Only before loadPage().
  void addScript(const std::string& source);

  // Writes the station configuration the page will read. Every test runs in
  // a station folder of its own (host/ as the working directory, beside an
  // empty src/), so without this the page finds no configuration.
  void writeStationConfig(const std::string& text);
  std::string stationDir() const { return station_->path(); }

  // Replaces the page's clocks and timers (Date, performance.now, setTimeout,
  // setInterval and their clear functions) with a controlled clock that starts at the time
  // `startExpression` gives in milliseconds, evaluated in the page (so local
  // times such as "new Date(2026, 0, 1, 9, 0).getTime()" follow its zone).
  // Only before loadPage().
  void useControlledClock(const std::string& startExpression);

  // Moves the controlled clock forward, running every timer that falls due.
  void tick(int64_t ms);

  // Moves the controlled clock forward as a machine that slept sees it: a
  // timer that falls due runs once, not once for each time it would have.
  // For hours of the page's time, which ticked second by second cost
  // seconds of the web process's.
  void jump(int64_t ms);

  // Moves the controlled clock on by `step_ms` at a time until `condition`
  // holds; false, failing the test with `what`, if it still does not after
  // `limit_ms` of the page's time. The condition reads the page alone:
  // what comes from outside it is waited for in real time first, never
  // while its clock runs.
  [[nodiscard]] bool tickUntil(const std::string& what, const std::function<bool()>& condition,
                               int step_ms, int limit_ms);

  // Loads the start page, waits until the page's modules have run, and gives
  // the test's scripts the page's state and operations by name
  // (js/page_names.js), and the helpers they share (js/helpers.js: frame,
  // press, tap, rect, inside, visible).
  void loadPage();

  // Ends the page's web process as a crash does and loads the page again in
  // a new one, as the display does: what the host keeps stays with it.
  void restartWebProcess();

  // What the page logged, as [level, text] pairs; uncaught errors; and the
  // sounds it started, each {file, volume, from, state}.
  nlohmann::json consoleLines() { return eval("return __observed.console"); }
  nlohmann::json uncaughtErrors() { return eval("return __observed.errors"); }
  // Says that this test makes the page raise uncaught errors on purpose and
  // checks them itself; the tear-down of every other test fails on any.
  void provokesUncaughtErrors() { provokesErrors_ = true; }
  nlohmann::json soundsPlayed() { return eval("return __observed.sounds"); }
  // The texts of the console's error lines, in order.
  std::vector<std::string> consoleErrors();

  // The view's visible pixels; the caller destroys the surface.
  cairo_surface_t* snapshot();

  // The view's pixels as the window shows them on the screen, once the page
  // has drawn its next frame and the window has taken it: what earlier
  // frames left there too, where snapshot() paints the page afresh. The
  // caller destroys the surface.
  cairo_surface_t* onScreen();

  // Runs `body` as the body of an async function in the page and returns
  // its result (promises awaited) as JSON; a script error fails the test.
  nlohmann::json eval(const std::string& body);

  // eval() with the test's helpers (set once by its fixture with
  // useHelpers()) before `body`.
  nlohmann::json run(const std::string& body) { return eval(helpers_ + body); }
  void useHelpers(std::string helpers) { helpers_ = std::move(helpers); }

  // Runs the main loop until `condition` holds, with the suite's patience;
  // false, failing the test with `what` ("until the server has the serve"),
  // when it does not.
  [[nodiscard]] bool waitUntil(const std::string& what, const std::function<bool()>& condition,
                               const WaitOptions& options = {}) {
    return wait_until(what, condition, options);
  }

  WebKitWebView* view() const { return page_->view(); }
  LinkRelay* relay() const { return page_->relay(); }

  // The window resized to `width` × `height` and the page scaled to it, as
  // on a station set to fill a screen of that size (`zoom`: the station's
  // own scale; the first call's holds for the test).
  void fillScreen(int width, int height, std::optional<double> zoom = std::nullopt) {
    const nlohmann::json before = eval("return [innerWidth, innerHeight]");
    ASSERT_TRUE(page_->fill(width, height, zoom, patience_ms()))
        << "the page did not take the size " << width << "x" << height;
    // The page fits its board to the size at the resize event, which may
    // come a little after the size itself; a size that stays brings none.
    if (eval("return [innerWidth, innerHeight]") == before) return;
    ASSERT_TRUE(waitUntil("until the page has had its resize event", [&] {
      return eval(
                 "const r = __observed.resizedTo; return !!r && r[0] === innerWidth && r[1] "
                 "=== innerHeight") == true;
    }));
  }

  // How often the page has told the host it is alive: first once its
  // configuration is read and the board laid out, then at every tick.
  int aliveHeard_ = 0;
  std::string helpers_;
  bool loaded_ = false;
  bool provokesErrors_ = false;
  // The window goes before its station folder.
  std::optional<StationFolder> station_;
  std::optional<PageWindow> page_;
};

// The whole text of the file at `path`; a file that cannot be read fails
// the test.
std::string read_text(const std::string& path);

// Clock starts for useControlledClock() on the tests' fixed day, 16 December
// 2026 (the page's Date counts months from 0): a local time on day `day`
// of that month, or noon in UTC on the day itself.
inline std::string localTime(int day, int hour, int minute, int second) {
  return "new Date(2026, 11, " + std::to_string(day) + ", " + std::to_string(hour) + ", " +
         std::to_string(minute) + ", " + std::to_string(second) + ").getTime()";
}
inline const std::string kLocalNoon = localTime(16, 12, 0, 0);
inline const std::string kUtcNoon = "Date.UTC(2026, 11, 16, 12, 0, 0)";

// A page loaded without a link, on the controlled clock at noon (UTC) of the
// fixed day: the base of the board, big-order and screen tests.
class LoadedPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    useControlledClock(kUtcNoon);
    loadPage();
  }
};

}  // namespace kettlebay::testing
