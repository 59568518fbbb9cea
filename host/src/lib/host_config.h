// The members of the station configuration that the host takes itself, read
// in one go: its screen ("Screen", "Zoom"), its developer tools
// ("DeveloperTools") and its health file ("MetricsFile", with "KVSNum" for
// the file's station). The page reads the rest from the same file.
#pragma once

#include <string>
#include <vector>

#include "station_metrics.h"
#include "station_screen.h"

namespace kettlebay {

struct HostConfig {
  StationScreen screen;
  bool developer_tools = false;
  MetricsSettings metrics;
};

// Takes the host's members from the configuration's text; each member that
// cannot be used is described in `problems` and its default applies.
HostConfig parse_host_config(const std::string& text, std::vector<std::string>* problems);

// Reads the configuration at `path` once and says each problem on standard
// error; the defaults when the file cannot be read (the page reports that).
HostConfig read_host_config(const std::string& path);

}  // namespace kettlebay
