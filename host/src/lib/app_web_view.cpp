#include "app_web_view.h"

#include <string>
#include <utility>

#include "app_origin.h"
#include "app_scheme.h"
#include "asset_table.h"
#include "bridge.h"
#include "gobject_ptr.h"
#include "link_relay.h"
#include "sound_output.h"

namespace kettlebay {
namespace {

// The context's plain-HTTP traffic goes through the relay: the engine looks
// ws:// up under http (an entry for ws would be ignored). Everything else
// stays direct.
void route_links_through(WebKitWebContext* context, const LinkRelay& relay) {
  const std::string proxy = "socks5://127.0.0.1:" + std::to_string(relay.port());
  ProxySettingsPtr settings(webkit_network_proxy_settings_new(nullptr, nullptr));
  webkit_network_proxy_settings_add_proxy_for_scheme(settings.get(), "http", proxy.c_str());
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
      settings.get());
}

}  // namespace

WebKitWebView* create_app_web_view(const ShellConfig& shell, OpenLink open_link,
                                   const std::string& kept_folder, LinkRelay* relay,
                                   PageAlive on_alive) {
  const WindowConfig& config = shell.window;
  keep_sounds_off_jack();
  // Ephemeral: the default context writes caches and an HSTS store under the
  // home directory, and the display keeps nothing on disk.
  auto context = adopt(webkit_web_context_new_ephemeral());
  register_app_scheme(context.get(), kPageFiles);
  if (relay) route_links_through(context.get(), *relay);

  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), config.javascript);
  // The page draws no 3D and never navigates away and back: no WebGL, no
  // back-forward cache.
  webkit_settings_set_enable_webgl(settings.get(), FALSE);
  webkit_settings_set_enable_webaudio(settings.get(), TRUE);
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), config.developer_tools);
  // Without compositing: measured on a kitchen workstation's software
  // rendering, the composited default costs more memory and idle CPU for a
  // page that only redraws text once a second (bench/results.md).
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The page chimes when an order arrives, with nobody touching the screen.
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);

  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  auto content = adopt(webkit_user_content_manager_new());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "settings", settings.get(),
      "website-policies", policies.get(), "user-content-manager", content.get(), nullptr));
  // The bridge comes first: the opener's link script calls through it.
  if (!install_bridge(view, shell, open_link, kept_folder, relay, std::move(on_alive))) {
    adopt(view);  // sunk and dropped: nothing else holds it
    return nullptr;
  }
  install_opener(view, open_link);
  // Files dropped on the window are the shell's business; the page ignores
  // them, and the view must not navigate to them.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  return view;
}

void load_start_page(WebKitWebView* view) {
  webkit_web_view_load_uri(view, std::string(kStartPage).c_str());
}

void dispatch_page_event(WebKitWebView* view, const char* name) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_app_origin_uri(uri)) return;
  const std::string script = std::string("window.dispatchEvent(new Event('") + name + "'))";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace kettlebay
