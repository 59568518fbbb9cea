/*
 * Sends the display's state to systemd through sd_notify and words its status line. The
 * constructor reads the environment and, if a watchdog is asked for, hangs a repeating timer on
 * the main loop; the other methods send one message as the display starts, reloads or stops.
 * ready_, reloading_ and status_ remember what was already said, so that repeats stay silent.
 * status_text touches none of that and works from the page's state alone.
 */
#include "service_notify.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kettlebay {
namespace {

// Seconds as minutes and seconds, "7:40".
std::string minutes_seconds(double seconds) {
  // The fraction is dropped, not rounded: 460.9 gives 460, so "7:40". Negative values and NaN fail
  // the comparison and give "0:00".
  const long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
  const long long rest = whole % 60;
  return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// The pointer leads into `state`, so it is good only while `state` lives unchanged.
const nlohmann::json* number_of(const nlohmann::json& state, const char* member) {
  const auto found = state.find(member);
  return found != state.end() && found->is_number() ? &*found : nullptr;
}

// The whole text must be a positive number: "30s", "0", "-5" and an empty text all give none.
std::optional<long long> whole_number(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint64_t> watchdog_interval(const char* usec, const char* pid, long self,
                                          long parent) {
  const auto interval = whole_number(usec);
  if (!interval) return std::nullopt;
  // Without a pid the interval counts for whoever reads it; a pid that is not a number counts as
  // another process's.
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
  // Microseconds divided by 2000 are half the interval in milliseconds: 30000000 gives 15000. The
  // floor of 1 keeps an interval under 2000 from becoming a zero timeout that fires without pause.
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

void ServiceNotifier::reloading() {
  reloading_ = true;
  // The newline separates two assignments within one message.
  sd_notify(0, ("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(g_get_monotonic_time())).c_str());
}

// Sends READY=1 itself, since ready() stays silent after its first call.
void ServiceNotifier::reloaded() {
  if (!reloading_) return;
  reloading_ = false;
  sd_notify(0, "READY=1");
}

void ServiceNotifier::status(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  sd_notify(0, ("STATUS=" + text).c_str());
}

std::string status_text(const nlohmann::json& state, std::optional<double> off_seconds) {
  if (!state.is_object()) return {};
  const auto open = state.find("linkOpen");
  // Only a JSON true counts as on; a number or a string reads as OFF.
  const bool on = open != state.end() && *open == true;
  std::string text = on ? "ON" : "OFF";
  const char* const separator = " \u00b7 ";
  if (const auto* orders = number_of(state, "activeOrders"))
    text += separator + std::to_string(orders->get<long long>()) + " open";
  if (const auto* late = number_of(state, "lateOrders"))
    text += separator + std::to_string(late->get<long long>()) + " late";
  if (const auto* oldest = number_of(state, "oldestSeconds"))
    text += separator + ("oldest " + minutes_seconds(oldest->get<double>()));
  // The last message's age is told only while the link is on, the time since it fell only while it
  // is off: linkOpen false, 12 active orders and 80 off seconds give "OFF · 12 open · link down
  // 1:20".
  if (on) {
    if (const auto* age = number_of(state, "messageAgeSeconds"))
      text += separator +
              ("last message " + std::to_string(std::llround(age->get<double>())) + " s ago");
  } else if (off_seconds) {
    text += separator + ("link down " + minutes_seconds(*off_seconds));
  }
  return text;
}

}  // namespace kettlebay
