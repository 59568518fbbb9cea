#include "page_keeper.h"

#include <glib.h>

#include <cstdio>
#include <utility>

#include "app_web_view.h"
#include "restart_budget.h"
#include "station_log.h"

namespace kettlebay {
namespace {

int64_t now_ms() { return g_get_monotonic_time() / 1000; }

// The silence seen this much after it was due was not the page's: the main
// loop itself did not run (the process stopped, a stalled disk, a starved
// machine), and what the page sent meanwhile waits in the loop's queue. Its
// stall is the service watchdog's business.
constexpr int64_t kLoopStalledUs = 1000 * 1000;
// How long the page then has for what it sent to arrive.
constexpr int64_t kAfterStallMs = 1000;

gboolean dispatch_silence(GSource* source, GSourceFunc callback, gpointer data) {
  g_source_set_ready_time(source, -1);
  return callback(data);
}

GSourceFuncs silence_funcs = {nullptr, nullptr, dispatch_silence, nullptr, nullptr, nullptr};

}  // namespace

KeeperTimes keeper_times_from_environment() {
  KeeperTimes times;
  const char* text = g_getenv("KETTLEBAY_TEST_PAGE_PATIENCE_MS");
  if (!text) return times;
  char* end = nullptr;
  const gint64 ms = g_ascii_strtoll(text, &end, 10);
  if (*text && *end == '\0' && ms > 0) times.silent_ms = times.start_grace_ms = ms;
  return times;
}

PageKeeper::PageKeeper(WebKitWebView* view, std::function<void(const std::string&)> give_up,
                       KeeperTimes times)
    : view_(retain(view)), give_up_(std::move(give_up)), times_(times) {
  terminated_handler_ =
      g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
  // One source for the whole life of the page, its deadline moved by each
  // tick: a page that answers costs no wake-up of its own here.
  silence_.reset(g_source_new(&silence_funcs, sizeof(GSource)));
  g_source_set_callback(silence_.get(), on_silent, this, nullptr);
  g_source_set_ready_time(silence_.get(), -1);
  g_source_attach(silence_.get(), nullptr);
}

PageKeeper::~PageKeeper() {
  // A view destroyed with its window has dropped its handlers already.
  if (g_signal_handler_is_connected(view_.get(), terminated_handler_))
    g_signal_handler_disconnect(view_.get(), terminated_handler_);
}

void PageKeeper::start() {
  load_start_page(view_.get());
  expect_within(times_.start_grace_ms);
}

void PageKeeper::heard() {
  if (restarted_at_us_) {
    char text[96];
    std::snprintf(text, sizeof text, "the page answers again, %.1f s after it was started again",
                  (g_get_monotonic_time() - *restarted_at_us_) / 1e6);
    say(Event::kPageRestarted, text);
    restarted_at_us_.reset();
  }
  expect_within(times_.silent_ms);
}

void PageKeeper::expect_within(int64_t ms) {
  due_us_ = g_get_monotonic_time() + ms * 1000;
  g_source_set_ready_time(silence_.get(), due_us_);
}

void PageKeeper::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer keeper) {
  // A process the keeper ended itself is being replaced already.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  static_cast<PageKeeper*>(keeper)->start_again(Event::kPageCrashed,
                                                reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                    ? "the web process exceeded its memory limit"
                                                    : "the web process ended unexpectedly",
                                                "starting the page again");
}

gboolean PageKeeper::on_silent(gpointer keeper_ptr) {
  auto* keeper = static_cast<PageKeeper*>(keeper_ptr);
  if (g_get_monotonic_time() - keeper->due_us_ > kLoopStalledUs) {
    keeper->expect_within(kAfterStallMs);
    return G_SOURCE_CONTINUE;
  }
  keeper->hangs_ += 1;
  // A process that no longer answers is ended first: stopped or spinning,
  // it would hold its memory, and its link to the server, for ever.
  webkit_web_view_terminate_web_process(keeper->view_.get());
  keeper->start_again(
      Event::kPageUnresponsive,
      "the page stopped answering for " + std::to_string(keeper->times_.silent_ms / 1000) + " s",
      "starting it again");
  return G_SOURCE_CONTINUE;
}

void PageKeeper::start_again(Event event, const std::string& what, const char* again) {
  if (!may_restart_page(budget_, now_ms())) {
    g_source_set_ready_time(silence_.get(), -1);
    give_up_(what);
    return;
  }
  say(event, what + "; " + again);
  restarts_total_ += 1;
  restarted_at_us_ = g_get_monotonic_time();
  start();
}

}  // namespace kettlebay
