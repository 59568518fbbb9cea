#include "startup.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app_web_view.h"
#include "config_reload.h"
#include "developer_tools.h"
#include "host_config.h"
#include "kept_list_file.h"
#include "link_relay.h"
#include "main_window.h"
#include "network_watch.h"
#include "opener.h"
#include "page_keeper.h"
#include "page_scale.h"
#include "page_ticks.h"
#include "service_notify.h"
#include "shell_config.h"
#include "single_display.h"
#include "station_log.h"
#include "station_metrics.h"
#include "station_screen.h"

namespace kettlebay {
namespace {

constexpr int kFatalStatus = 101;

int fatal(const std::string& message) {
  say(Event::kDisplayEnded, message);
  return kFatalStatus;
}

int run_failed(const char* description) {
  return fatal(std::string("the display ends: ") + description);
}

struct Running {
  GtkWidget* window = nullptr;
  std::string failure;  // why the display ends, when it fails
};

gboolean on_stop_signal(gpointer running_ptr) {
  auto* running = static_cast<Running*>(running_ptr);
  // A kiosk is stopped by a signal; that ends the display as a close does.
  if (running->window) gtk_widget_destroy(running->window);
  return G_SOURCE_CONTINUE;
}

void on_window_destroyed(GtkWidget*, gpointer running_ptr) {
  static_cast<Running*>(running_ptr)->window = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

int run() {
  if (!gtk_init_check(nullptr, nullptr)) return run_failed("cannot open display");
  GdkDisplay* gdk_display = gdk_display_get_default();
  const Screen screen{gdk_display_get_name(gdk_display),
                      GDK_IS_WAYLAND_DISPLAY(gdk_display) != FALSE};
  if (!claim_screen(screen)) {
    say(Event::kOther, "a display already runs on " + describe_screen(screen) + "; this one ends");
    return kAlreadyRunningStatus;
  }

  ShellConfig config;
  if (!build_shell_config(&config)) return fatal("failed to create the generated configuration");
  // The host's own members of the station configuration, read once. A
  // station set to fill its screen gets a frameless full-screen window, and
  // its page is scaled to it; otherwise the fixed window stays as built.
  const HostConfig host_config = read_host_config(kStationConfigPath);
  set_log_station(host_config.metrics.station);
  const StationScreen& station_screen = host_config.screen;
  if (station_screen.fill) {
    config.window.fullscreen = true;
    config.window.decorations = false;
  }
  config.window.developer_tools = host_config.developer_tools || remote_inspector_asked();

  // The window `main` with its web view, which carries the bridge and the
  // opener, then the start page. The identifier names the window's class,
  // which desktops match to the installed desktop entry of the same name.
  g_set_prgname(std::string(config.identifier).c_str());
  Running running;
  // The relay outlives the view, made and destroyed in this scope.
  std::string relay_error;
  const std::unique_ptr<LinkRelay> relay = LinkRelay::start(&relay_error);
  if (!relay)
    say(Event::kOther, "no link relay (" + relay_error + "); a silent server will not be noticed");
  // The page's tick says it still answers; its first says the board is up.
  // Every fifth carries the station's state, for the health file.
  ServiceNotifier service;
  PageTicks ticks(&service);
  WebKitWebView* view =
      create_app_web_view(config, open_with_default_handler, kept_lists_folder(), relay.get(),
                          [&](const nlohmann::json& state) { ticks.heard(state); });
  if (!view) return run_failed("no random numbers for the command bridge (getrandom failed)");
  PageFit* const fit =
      station_screen.fill ? scale_page_with_view(view, station_screen.zoom) : nullptr;
  running.window = create_main_window(config, view);
  g_signal_connect(running.window, "destroy", G_CALLBACK(on_window_destroyed), &running);
  // The page starts again in a fresh web process inside the same window
  // when its process dies or stops answering: the board comes back from the
  // server's next snapshot, and what the host keeps for it is still there.
  const auto keeper = std::make_unique<PageKeeper>(
      view,
      [&](const std::string& why) {
        running.failure = why;
        gtk_main_quit();
      },
      keeper_times_from_environment());
  ticks.tell(keeper.get());
  const MetricsSettings& metrics_settings = host_config.metrics;
  std::unique_ptr<MetricsWriter> metrics;
  if (!metrics_settings.path.empty())
    metrics = std::make_unique<MetricsWriter>(metrics_settings.path, [&] {
      return StationHealth{std::string(config.version), metrics_settings.station, ticks.state(),
                           ticks.state_age_seconds(),   keeper->restarts(),       keeper->hangs(),
                           g_get_real_time() / 1e6,     ticks.late_releases()};
    });
  const guint term = g_unix_signal_add(SIGTERM, on_stop_signal, &running);
  const guint intr = g_unix_signal_add(SIGINT, on_stop_signal, &running);
  // A reload scales a filled page to a new "Zoom" at once; the other members
  // of the host's take effect at the next start.
  const ConfigReload reload(view, &service, [&](const HostConfig& now) {
    if (fit && now.screen.fill && !now.screen.zoom_rejected)
      set_page_zoom(view, fit, now.screen.zoom);
  });
  keeper->start();
  forward_network_changes(view);

  gtk_main();
  service.stopping();
  g_source_remove(term);
  g_source_remove(intr);
  if (running.window) gtk_widget_destroy(running.window);
  return running.failure.empty() ? 0 : run_failed(running.failure.c_str());
}

}  // namespace kettlebay
