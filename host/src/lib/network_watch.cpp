#include "network_watch.h"

#include <gio/gio.h>

#include <string>

#include "app_origin.h"

namespace kettlebay {
namespace {

void on_network_changed(GNetworkMonitor*, gboolean, gpointer view_ptr) {
  auto* view = WEBKIT_WEB_VIEW(view_ptr);
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_app_origin_uri(uri)) return;
  const std::string script =
      std::string("window.dispatchEvent(new Event('") + kNetworkChangedEvent + "'))";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace

void forward_network_changes(WebKitWebView* view) {
  g_signal_connect_object(g_network_monitor_get_default(), "network-changed",
                          G_CALLBACK(on_network_changed), view, GConnectFlags(0));
}

}  // namespace kettlebay
