/*
 * Drives a real web view from synchronous test code by turning the default GLib main loop until
 * something holds or time runs out. Script calls, page loads and resizes wait through the same
 * polling loop, so GTK and WebKit callbacks run inside these calls, and a resize nests one wait in
 * another. A separate class gives the process a temporary working directory with its own
 * configuration, and restores the earlier directory when it ends.
 */
#include "page_harness.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "app_web_view.h"
#include "gobject_ptr.h"
#include "page_scale.h"

namespace kettlebay::testing {

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout. It runs again after each loop iteration and may itself pump the loop.
bool pump_until(const std::function<bool()>& condition, int timeout_ms, int check_every_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  // A ticking source keeps the loop from blocking when nothing else happens.
  const guint tick = g_timeout_add(
      check_every_ms, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met;
  while (!(met = condition()) && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return met;
}

void pump(int ms) {
  const gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
  // The extra second keeps the timeout from ending the wait before the requested time has passed.
  pump_until([&] { return g_get_monotonic_time() >= until; }, ms + 1000);
}

ScriptResult run_script(WebKitWebView* view, const std::string& body, int timeout_ms) {
  struct Pending {
    bool done = false;
    std::string error;
    // Stays in place when the script returns undefined, so the caller parses a JSON null.
    std::string json = "null";
  };
  // Shared with the callback, which may land after a timeout has given up
  // on it: the last of the two to let go frees it.
  auto pending = std::make_shared<Pending>();
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* res, gpointer data) {
        // Takes over the heap-allocated shared_ptr passed as user data and frees it on leaving, on
        // error too.
        const std::unique_ptr<std::shared_ptr<Pending>> held(
            static_cast<std::shared_ptr<Pending>*>(data));
        Pending& pending = **held;
        GError* error = nullptr;
        auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), res, &error));
        if (error) {
          pending.error = error->message;
          g_error_free(error);
        } else if (value && !jsc_value_is_undefined(value.get())) {
          GCharPtr json(jsc_value_to_json(value.get(), 0));
          if (json) pending.json = json.get();
        }
        pending.done = true;
      },
      new std::shared_ptr<Pending>(pending));
  ScriptResult result;
  if (!pump_until([&] { return pending->done; }, timeout_ms)) {
    result.timed_out = true;
    return result;
  }
  result.error = pending->error;
  if (result.error.empty()) result.value = nlohmann::json::parse(pending->json);
  return result;
}

StationFolder::StationFolder() : original_dir_(std::filesystem::current_path()) {
  // A writable array, because mkdtemp fills in the X's in place.
  char path[] = "/tmp/kettlebay-station-XXXXXX";
  if (!mkdtemp(path)) throw std::runtime_error("cannot make a station folder in /tmp");
  path_ = path;
  std::filesystem::create_directories(path_ + "/host");
  std::filesystem::create_directories(path_ + "/src");
  // From here the configuration lies at ../src/config.json. The working directory belongs to the
  // whole process.
  std::filesystem::current_path(path_ + "/host");
}

StationFolder::~StationFolder() {
  // Step out before the folder is deleted.
  std::filesystem::current_path(original_dir_);
  std::filesystem::remove_all(path_);
}

void StationFolder::writeConfig(const std::string& text) const {
  std::ofstream(path_ + "/src/config.json", std::ios::binary) << text;
}

PageWindow::PageWindow(OpenLink open_link, const std::string& kept_folder, PageAlive on_alive)
    : view_(
          create_app_web_view(config_, open_link, kept_folder, relay_.get(), std::move(on_alive))),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  g_object_ref_sink(view_);  // held until the end, past the window
  gtk_window_set_default_size(GTK_WINDOW(window_), config_.window.width, config_.window.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
}

PageWindow::~PageWindow() {
  gtk_widget_destroy(window_);
  g_object_unref(view_);
  // Lets the loop handle what the teardown has queued.
  pump(10);
}

bool PageWindow::load(int timeout_ms) {
  load_start_page(view_);
  return pump_until([&] { return !webkit_web_view_is_loading(view_); }, timeout_ms);
}

bool PageWindow::fill(int width, int height, std::optional<double> zoom, int timeout_ms) {
  // Scaling is set up once per window, so later calls need the same zoom for the expected size
  // below to match.
  if (!scaled_) scale_page_with_view(view_, zoom);
  scaled_ = true;
  gtk_window_resize(GTK_WINDOW(window_), width, height);
  // The page has its new size once its CSS viewport is the window's over the scale.
  const double scale = page_scale(width, height, zoom);
  const std::string check = "return [innerWidth, innerHeight]";
  return pump_until(
      [&] {
        // A failed or timed-out script counts as not yet resized. The 1 px tolerance absorbs
        // rounding: 1920 at scale 1.40625 gives 1365.33, while innerWidth is whole.
        const ScriptResult size = run_script(view_, check, timeout_ms);
        return size.error.empty() && !size.timed_out && size.value.is_array() &&
               std::abs(size.value[0].get<double>() - width / scale) <= 1 &&
               std::abs(size.value[1].get<double>() - height / scale) <= 1;
      },
      timeout_ms);
}

}  // namespace kettlebay::testing
