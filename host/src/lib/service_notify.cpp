/*
 * Tells systemd how the service fares. The constructor decides from the environment whether a
 * watchdog is wanted and, if so, attaches a repeating timer to the default main loop; ready() and
 * stopping() send their messages independently of it.
 */
#include "service_notify.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kettlebay {
namespace {

std::optional<long long> whole_number(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // Trailing characters, zero and negative numbers all count as no number.
  if (*end != '\0' || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint64_t> watchdog_interval(const char* usec, const char* pid, long self,
                                          long parent) {
  const auto interval = whole_number(usec);
  if (!interval) return std::nullopt;
  // Without a pid the interval applies to whoever reads it; a malformed pid turns the watchdog
  // off.
  if (pid) {
    const auto named = whole_number(pid);
    if (!named || (*named != self && *named != parent)) return std::nullopt;
  }
  return static_cast<uint64_t>(*interval);
}

ServiceNotifier::ServiceNotifier() {
  const auto interval = watchdog_interval(std::getenv("WATCHDOG_USEC"), std::getenv("WATCHDOG_PID"),
                                          getpid(), getppid());
  if (!interval || !std::getenv("NOTIFY_SOCKET")) return;
  // From the main loop: a loop that stops turning stops the word, and
  // systemd ends and restarts the service.
  const auto half_ms = static_cast<guint>(std::max<uint64_t>(*interval / 2000, 1));
  // Dividing by 2000 both halves and turns microseconds into milliseconds: 30000000 gives 15000.
  // The floor of 1 keeps a tiny interval from becoming a zero timeout.
  watchdog_.reset(g_timeout_source_new(half_ms));
  g_source_set_callback(watchdog_.get(), on_watchdog, nullptr, nullptr);
  g_source_attach(watchdog_.get(), nullptr);
}

gboolean ServiceNotifier::on_watchdog(gpointer) {
  sd_notify(0, "WATCHDOG=1");
  return G_SOURCE_CONTINUE;
}

void ServiceNotifier::ready() {
  if (ready_) return;
  ready_ = true;
  sd_notify(0, "READY=1");
}

void ServiceNotifier::stopping() { sd_notify(0, "STOPPING=1"); }

}  // namespace kettlebay
