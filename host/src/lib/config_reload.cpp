/*
 * Turns SIGHUP into an in-place reload: the service manager is told first, then the host's
 * settings are read and applied, and last the page is sent its event.
 */
#include "config_reload.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

#include "app_web_view.h"
#include "host_config.h"
#include "service_notify.h"
#include "station_log.h"

namespace kettlebay {

ConfigReload::ConfigReload(WebKitWebView* view, ServiceNotifier* service,
                           std::function<void(const HostConfig&)> apply)
    : view_(view), service_(service), apply_(std::move(apply)) {
  // GLib calls the handler from the main loop, not in signal context, so it may read files and
  // allocate. G_SOURCE_CONTINUE keeps it for later signals.
  source_ = g_unix_signal_add(SIGHUP, on_hangup, this);
}

ConfigReload::~ConfigReload() { g_source_remove(source_); }

gboolean ConfigReload::on_hangup(gpointer reload_ptr) {
  auto* reload = static_cast<ConfigReload*>(reload_ptr);
  reload->service_->reloading();
  say(Event::kConfigReloaded, std::string("station configuration ") + kStationConfigPath +
                                  ": read again on SIGHUP, and applied in place");
  reload->apply_(read_host_config(kStationConfigPath));
  dispatch_page_event(reload->view_, kReloadEvent);
  return G_SOURCE_CONTINUE;
}

}  // namespace kettlebay
