// The station's settings read again in place, on SIGHUP (`systemctl
// reload`, passed on by kettlebay-station): the service manager hears the
// reload start (RELOADING=1), the host's own members are read again (each
// problem one line, as at start) and handed to `apply`, and the page reads
// and applies its own without starting again.
// Its next word to the host says they are in use, and the service manager
// hears READY=1 (page_ticks.h).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "host_config.h"

namespace kettlebay {

class ServiceNotifier;

// The event the page receives on `window` to read its settings again.
inline constexpr const char* kReloadEvent = "kettlebay-reload";

class ConfigReload {
 public:
  ConfigReload(WebKitWebView* view, ServiceNotifier* service,
               std::function<void(const HostConfig&)> apply);
  ~ConfigReload();
  ConfigReload(const ConfigReload&) = delete;
  ConfigReload& operator=(const ConfigReload&) = delete;

 private:
  static gboolean on_hangup(gpointer reload);
  WebKitWebView* view_;
  ServiceNotifier* service_;
  std::function<void(const HostConfig&)> apply_;
  guint source_ = 0;
};

}  // namespace kettlebay
