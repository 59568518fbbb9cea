// Waiting for a condition in a test, with the suite's one patience. A wait
// that gives up fails the test at once and says what it waited for; its
// result must be used, so that a test never runs on past a condition it did
// not see and fails later on a wrong number.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace kettlebay::testing {

struct WaitOptions {
  // How long what is awaited takes by design (a keeper's five seconds of
  // silence, a retry's delay): added to the patience, never in its place.
  int takes_ms = 0;
  // How often the condition is checked while the main loop runs: often for
  // the page's own state, less often for a screen capture or a file.
  int every_ms = 2;
  // What the failure adds to the test's output: another process's output, a
  // value that tells why.
  std::function<std::string()> explain;

  WaitOptions takes(int ms) const {
    WaitOptions options = *this;
    options.takes_ms = ms;
    return options;
  }
  WaitOptions every(int ms) const {
    WaitOptions options = *this;
    options.every_ms = ms;
    return options;
  }
  WaitOptions explaining(std::function<std::string()> why) const {
    WaitOptions options = *this;
    options.explain = std::move(why);
    return options;
  }
};

// Runs the main loop until `condition` holds. False, with a failure of the
// test naming `what` ("until the link opens"), once the suite's patience
// (and `takes_ms`) has passed without it.
[[nodiscard]] bool wait_until(const std::string& what, const std::function<bool()>& condition,
                              const WaitOptions& options = {});

}  // namespace kettlebay::testing
