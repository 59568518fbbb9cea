// The display's word to systemd when a unit of Type=notify started it
// (NOTIFY_SOCKET set): ready once the page's first tick shows a board,
// alive from the main loop at half the unit's watchdog interval, stopping on
// close. Outside systemd every call does nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "gobject_ptr.h"

namespace kettlebay {

// The watchdog interval in microseconds that WATCHDOG_USEC (`usec`) asks of
// this process, or none. WATCHDOG_PID (`pid`, may be null) names the
// service's main process: this one, or its parent, `kettlebay-station`,
// which the unit runs and which starts the display as its child.
std::optional<uint64_t> watchdog_interval(const char* usec, const char* pid, long self,
                                          long parent);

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

 private:
  static gboolean on_watchdog(gpointer);
  bool ready_ = false;
  AttachedSourcePtr watchdog_;
};

}  // namespace kettlebay
