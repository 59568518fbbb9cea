// Keeps the page running in its view: loads it, and starts it again in a
// fresh web process when the one it runs in dies, or stops answering (its
// tick, once a second, no longer reaching the host: a script in an endless
// loop, a process stopped, or stuck on a lock), within the restart budget.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ptr.h"
#include "station_log.h"

namespace kettlebay {

struct KeeperTimes {
  // A page not heard from for this long has stopped answering.
  int64_t silent_ms = 5000;
  // A page just loaded is given this long to be heard from first: loading
  // starts a web process, and a slow machine may take seconds.
  int64_t start_grace_ms = 15000;
};

// The keeper's times: the ones above, or, where KETTLEBAY_TEST_PAGE_PATIENCE_MS
// holds a number of milliseconds, that long for both. The variable is for
// the end-to-end tests of other things than hangs, whose web processes a
// loaded test machine may starve for seconds; a station's configuration has
// no such setting, and a station's unit sets no environment of the kind.
KeeperTimes keeper_times_from_environment();

class PageKeeper {
 public:
  // Watches `view`, holding a reference to it; `give_up(why)` runs when
  // the budget is spent (why names the last failure, as "the web process
  // ended unexpectedly"), after the `times` it waits.
  PageKeeper(WebKitWebView* view, std::function<void(const std::string& why)> give_up,
             KeeperTimes times = {});
  ~PageKeeper();
  PageKeeper(const PageKeeper&) = delete;
  PageKeeper& operator=(const PageKeeper&) = delete;

  // Loads the start page, and watches it from now on.
  void start();
  // The page's tick has reached the host.
  void heard();

  // The pages started again so far, after a crash or a hang, and of them
  // those after a hang.
  int restarts() const { return restarts_total_; }
  int hangs() const { return hangs_; }

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer keeper);
  static gboolean on_silent(gpointer keeper);
  // Starts the page again after `what` went wrong, saying so with `again`
  // after it, or gives up.
  void start_again(Event event, const std::string& what, const char* again);
  void expect_within(int64_t ms);

  GObjectPtr<WebKitWebView> view_;
  std::function<void(const std::string&)> give_up_;
  KeeperTimes times_;
  gulong terminated_handler_ = 0;
  AttachedSourcePtr silence_;
  int64_t due_us_ = 0;  // when the page's silence is due to end, monotonic
  // When the page was last started again, until it is heard from (monotonic).
  std::optional<int64_t> restarted_at_us_;
  std::vector<int64_t> budget_;  // monotonic milliseconds of the restarts of the last minute
  int restarts_total_ = 0;
  int hangs_ = 0;
};

}  // namespace kettlebay
