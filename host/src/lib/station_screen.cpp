/*
 * Starts from the default screen and changes a field only when its member of the JSON text passes
 * its check, so a bad member costs a message, not the other setting. "Screen" is read first
 * because the handling of "Zoom" depends on it.
 */
#include "station_screen.h"

#include <nlohmann/json.hpp>

#include "page_json.h"
#include "read_file.h"

namespace kettlebay {

StationScreen parse_station_screen(const std::string& text, std::vector<std::string>* problems) {
  StationScreen screen;
  const auto config = parse_page_json(text);
  if (!config.is_object()) return screen;

  if (const auto member = config.find("Screen"); member != config.end()) {
    if (*member == "fill") {
      screen.fill = true;
    } else if (*member != "window") {
      problems->push_back("\"Screen\" is " + describe_json_type(*member) +
                          ", not \"window\" or \"fill\"; the display opens its fixed window");
    }
  }
  // The range is tested before the mode: in a fixed window a "Zoom" of 5 sets zoom_rejected, while
  // 2 only adds a message and leaves zoom empty.
  if (const auto member = config.find("Zoom"); member != config.end()) {
    const bool in_range = member->is_number() && member->get<double>() >= kMinZoom &&
                          member->get<double>() <= kMaxZoom;
    if (!in_range) {
      screen.zoom_rejected = true;
      problems->push_back("\"Zoom\" is " + describe_json_type(*member) +
                          ", not a number from 0.5 to 4; the page's scale follows the screen");
    } else if (!screen.fill) {
      problems->push_back(
          "\"Zoom\" is for a filled screen (\"Screen\": \"fill\"); the fixed "
          "window keeps its scale");
    } else {
      screen.zoom = member->get<double>();
    }
  }
  return screen;
}

}  // namespace kettlebay
