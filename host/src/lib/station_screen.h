// The station's screen, as its configuration sets it: the fixed window the
// board was drawn for, or the whole monitor, with the page's scale there.
// Read by the host before it opens the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kettlebay {

// Where the station configuration is, from the display's working folder; the
// page reads it from its own CONFIG_PATH (src/station-config.js), which a
// page test holds to this one.
inline constexpr char kStationConfigPath[] = "../src/config.json";

struct StationScreen {
  bool fill = false;           // "Screen": "fill"; otherwise the fixed window
  std::optional<double> zoom;  // "Zoom": the page's scale by hand, filled only
  bool zoom_rejected = false;  // a "Zoom" that cannot be used (a reload keeps the running one)
};

// The page's scale by hand is kept within these bounds.
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 4.0;

// Takes "Screen" and "Zoom" from the configuration's text. Each member that
// cannot be used is described in `problems` and its default applies. A text
// that is not a JSON object gives the fixed window and no problem: the page
// reports that file itself.
StationScreen parse_station_screen(const std::string& text, std::vector<std::string>* problems);

}  // namespace kettlebay
