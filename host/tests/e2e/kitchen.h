// The built display and the built production-server simulator in a station
// folder of their own, as a kitchen runs them, watched on the X display.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eventually.h"
#include "process.h"
#include "screen.h"
#include "test_paths.h"
#include "x11_window.h"

namespace kettlebay::testing {

// Board areas of the first two cards' item areas.
inline constexpr int kFirstCard[] = {20, 40, 480, 60};
inline constexpr int kSecondCard[] = {510, 40, 970, 60};

class Kitchen : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The simulator on the station's port, playing `scenario` (JSON lines),
  // or with the options given.
  void start_simulator(const std::string& scenario);
  void start_simulator_with(std::vector<std::string> args);
  // The display (or `program`, which starts it) in the station's host
  // folder; waits for its window. Its page keeper waits minutes for a
  // silent page, unless the test keeps the keeper's own times (a test of
  // hangs): a web process that a loaded machine starves for seconds is then
  // not started again in the middle of a test of something else.
  void start_display(const std::string& program = KETTLEBAY_EXECUTABLE);
  void keep_the_keepers_times() { keeper_patience_ms_.clear(); }
  // Kills the simulator, then serves the first two orders while nothing
  // listens: their cards go at once.
  void serve_two_with_the_server_gone();
  // Once the simulator leaves every frame unread (a scenario's "unread"),
  // serves the first card's order: its notice goes out on a link that stays
  // open, and is never read.
  void serve_one_left_unread();
  // Waits until the simulator has taken a serve of each of `served` and the
  // board shows its first card alone; then, once the simulator has sent
  // its next snapshot after a link of the display's (which comes after
  // every serve it was sent before), expects one answer to each serve of
  // `served` and none for `not_served`.
  void expect_served_once(const std::vector<std::string>& served,
                          const std::vector<std::string>& not_served);

  // Waits, with the suite's patience, until `condition` holds; a wait that
  // gives up names `what` and prints what the display and the simulator
  // said, so that a slow start, a keeper's restart and a crash are told
  // apart in the log.
  [[nodiscard]] bool eventually(const std::string& what, const std::function<bool()>& condition,
                                const WaitOptions& options = {});
  // The same until the screen satisfies `check`, keeping the last capture.
  [[nodiscard]] bool screen_shows(const std::string& what,
                                  const std::function<bool(cairo_surface_t*)>& check,
                                  const WaitOptions& options = {});
  // The same for `window` on the X display of `x11`.
  [[nodiscard]] bool window_shows(X11& x11, Window window, const std::string& what,
                                  const std::function<bool(cairo_surface_t*)>& check,
                                  const WaitOptions& options = {});
  // What the display and the simulator have said so far.
  std::string outputs() const;

  static int white_in(cairo_surface_t* shot, const int (&area)[4]);
  static bool online(cairo_surface_t* shot);
  static bool offline(cairo_surface_t* shot);

  // Writes the station configuration naming the server at `host`, with
  // `settings` (JSON members) added.
  void write_config(const std::string& host, const std::string& settings = {});

  X11 x11_;
  std::string station_;
  int port_ = 0;
  // Where the simulator listens, and what the display and the simulator are
  // started through (a network namespace's `ip netns exec`), if anything.
  std::string server_host_ = "127.0.0.1";
  std::vector<std::string> display_launcher_;
  std::vector<std::string> server_launcher_;
  int scenarios_ = 0;
  // The page keeper's patience for the display, or empty for its own times.
  std::string keeper_patience_ms_ = "600000";
  std::unique_ptr<Process> simulator_;
  std::unique_ptr<Process> display_;
  Window window_ = 0;
  Screenshot shot_ = adopt_screenshot(nullptr);
};

// One scenario line: order `number` with identity `hash` and two fries.
std::string order_line(int at, int number, const std::string& hash, const std::string& status,
                       int age = 0);
int count_of(const std::string& text, const std::string& part);
// The child of `parent` whose command name starts with `name`, or -1.
pid_t child_named(pid_t parent, const std::string& name);
// A TCP port on 127.0.0.1 that nothing listens on now.
int free_port();
// Clicks the first grey button of the bar, Serve, in its middle.
void click_serve(X11& x11, Window window, cairo_surface_t* shot);

}  // namespace kettlebay::testing
