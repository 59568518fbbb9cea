// Keeps the page running in its view: loads it, and starts it again in a
// fresh web process when the one it runs in dies, or stops answering (its
// tick, once a second, no longer reaching the host: a script in an endless
// loop, a process stopped, or stuck on a lock), within the restart budget.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gobject_ptr.h"

namespace kettlebay {

// A page not heard from for this long has stopped answering.
inline constexpr int64_t kPageSilentMs = 5000;
// A page just loaded is given this long to be heard from first: loading
// starts a web process, and a slow machine may take seconds.
inline constexpr int64_t kPageStartGraceMs = 15000;

class PageKeeper {
 public:
  // Watches `view`, holding a reference to it; `give_up(why)` runs when
  // the budget is spent (why names the last failure, as "the web process
  // ended unexpectedly"). A page not heard from for `silent_ms` has stopped
  // answering.
  PageKeeper(WebKitWebView* view, std::function<void(const std::string& why)> give_up,
             int64_t silent_ms = kPageSilentMs);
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
  void start_again(const std::string& what, const char* again);
  void expect_within(int64_t ms);

  GObjectPtr<WebKitWebView> view_;
  std::function<void(const std::string&)> give_up_;
  int64_t silent_ms_;
  gulong terminated_handler_ = 0;
  AttachedSourcePtr silence_;
  std::vector<int64_t> budget_;  // monotonic milliseconds of the restarts of the last minute
  int restarts_total_ = 0;
  int hangs_ = 0;
};

}  // namespace kettlebay
