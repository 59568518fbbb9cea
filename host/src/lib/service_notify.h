// The display's word to systemd when a unit of Type=notify started it
// (NOTIFY_SOCKET set): ready once the page's first tick shows a board,
// alive from the main loop at half the unit's watchdog interval, the
// kitchen's state as the unit's status line, stopping on close. Outside
// systemd every call does nothing.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "gobject_ptr.h"

namespace kettlebay {

// The watchdog interval in microseconds that WATCHDOG_USEC (`usec`) asks of
// this process, or none. WATCHDOG_PID (`pid`, may be null) names the
// service's main process: this one, or its parent, `kettlebay-station`,
// which the unit runs and which starts the display as its child.
std::optional<uint64_t> watchdog_interval(const char* usec, const char* pid, long self,
                                          long parent);

// The status line of the page's `state` (health.js: linkOpen,
// messageAgeSeconds, activeOrders, lateOrders, oldestSeconds), as
// `systemctl status` shows it: "ON · 12 open · 3 late · oldest 7:40 · last
// message 2 s ago", or, with the link down `off_seconds` ago, "OFF · … ·
// link down 1:20". A member the page did not tell is left out.
std::string status_text(const nlohmann::json& state, std::optional<double> off_seconds);

class ServiceNotifier {
 public:
  // Reads the environment; with a watchdog asked for, starts sending
  // WATCHDOG=1 from the main loop at half its interval.
  ServiceNotifier();
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  // READY=1, the first time only.
  void ready();
  // STOPPING=1.
  void stopping();
  // STATUS=`text`, when it says something new.
  void status(const std::string& text);
  // RELOADING=1 with the monotonic clock's MONOTONIC_USEC, as a reload of
  // the settings starts; READY=1 again, once they are in use (`reloaded`,
  // which says nothing while no reload is under way).
  void reloading();
  void reloaded();

 private:
  static gboolean on_watchdog(gpointer);
  bool ready_ = false;
  bool reloading_ = false;
  std::string status_;
  AttachedSourcePtr watchdog_;
};

}  // namespace kettlebay
