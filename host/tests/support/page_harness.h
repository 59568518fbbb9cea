// The page in a real web view, driven from C++: the parts shared by the page
// tests and the page benchmark, free of any test framework.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "link_relay.h"
#include "opener.h"
#include "shell_config.h"
#include "station_service.h"

namespace kettlebay::testing {

// Iterates the main loop until `condition` holds, checking it at least every
// `check_every_ms`; false after `timeout_ms`.
bool pump_until(const std::function<bool()>& condition, int timeout_ms, int check_every_ms = 2);

// Lets the main loop run for `ms` milliseconds of real time.
void pump(int ms);

struct ScriptResult {
  bool timed_out = false;
  std::string error;  // the script's exception, empty when it returned
  nlohmann::json value;
};

// Runs `body` as the body of an async function in the page and waits for its
// result (promises awaited), as JSON; undefined comes back as null.
ScriptResult run_script(WebKitWebView* view, const std::string& body, int timeout_ms);

// A station folder of its own: host/ as the working directory beside src/,
// where the page looks for its configuration. Removed, with the working
// directory given back, at the end.
class StationFolder {
 public:
  StationFolder();
  ~StationFolder();
  StationFolder(const StationFolder&) = delete;
  StationFolder& operator=(const StationFolder&) = delete;

  void writeConfig(const std::string& text) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string original_dir_;
};

// The web view built by the host library exactly as the display builds it,
// shown in a window of the display's size; not yet loaded. The lists the
// page keeps stay in memory (a test's page never finds another's), or go to
// `kept_folder` on disk, as the display keeps them, when one is given. The
// page's ticks go to `on_alive`.
class PageWindow {
 public:
  explicit PageWindow(OpenLink open_link, const std::string& kept_folder = {},
                      PageAlive on_alive = {});
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  WebKitWebView* view() const { return view_; }
  // The relay the page's link goes through, as the display starts one.
  LinkRelay* relay() const { return relay_.get(); }

  // Loads the start page; false if it is still loading after `timeout_ms`.
  bool load(int timeout_ms);

  // Makes the window `width` × `height` with the page scaled to it as on a
  // station set to fill its screen (`zoom`: the station's own scale), and
  // waits until the page has taken that size; false if it has not after
  // `timeout_ms`.
  bool fill(int width, int height, std::optional<double> zoom, int timeout_ms);

 private:
  ShellConfig config_;
  std::unique_ptr<LinkRelay> relay_ = LinkRelay::start(nullptr);
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool scaled_ = false;
};

}  // namespace kettlebay::testing
