// The station's health where a restaurant's monitoring reads it: a file in
// Prometheus' text format, written whole every 10 s for the node exporter's
// textfile collector, when the station names one ("MetricsFile").
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gobject_ptr.h"

namespace kettlebay {

inline constexpr int kMetricsEveryMs = 10000;
// The page's state older than this is not the station's any more (the page
// tells it every 5 s; one that stopped answering is being started again).
inline constexpr double kPageStateStaleSeconds = 15;

struct MetricsSettings {
  std::string path;     // "MetricsFile"; empty: no file
  std::string station;  // "KVSNum", as text
};

// Takes "MetricsFile" and "KVSNum" from the configuration's text; a
// "MetricsFile" that is not a non-empty text is described in `problems`.
MetricsSettings parse_metrics_settings(const std::string& text, std::vector<std::string>* problems);

// What the file says at one moment.
struct StationHealth {
  std::string version;
  std::string station;
  // The page's last state (health.js: linkOpen, messageAgeSeconds,
  // activeOrders, lateOrders, warnedOrders, upcomingOrders, pendingServes,
  // unsettledServes), null before the first, and how many seconds ago it
  // came.
  nlohmann::json page_state;
  double page_state_age = 0;
  int page_restarts = 0;
  int page_hangs = 0;
  double now = 0;  // seconds since the epoch
  // The late releases the pages of this display have said.
  double late_releases = 0;
};

// The file's text: each metric with its # HELP and # TYPE lines. What only
// the page knows is left out while it has told nothing recent, and the
// link then counts as down.
std::string metrics_text(const StationHealth& health);

// Writes the file every kMetricsEveryMs from what `health()` gives, and once
// more when it ends, with nothing of the page's (the link closed): a
// station whose display has ended is never read as linked. A file that
// cannot be written is one line on standard error, then tried again each
// time without a word until it is written again. Only a regular file, or
// none, is written: a symlink, a device or a folder at the path is left as
// it is (written over, a symlink would leave its target stale and a device
// node would be replaced, as root).
class MetricsWriter {
 public:
  MetricsWriter(std::string path, std::function<StationHealth()> health);
  ~MetricsWriter();
  MetricsWriter(const MetricsWriter&) = delete;
  MetricsWriter& operator=(const MetricsWriter&) = delete;

  // Writes the file now; false when it could not be.
  bool write();

 private:
  bool write(const StationHealth& health);
  static gboolean on_due(gpointer writer);
  std::string path_;
  std::function<StationHealth()> health_;
  bool failing_ = false;
  AttachedSourcePtr timer_;
};

}  // namespace kettlebay
