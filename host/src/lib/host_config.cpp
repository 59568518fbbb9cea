/*
 * Builds the host's settings by giving one text to three independent parsers that share a problem
 * list, then logs each problem.
 */
#include "host_config.h"

#include "developer_tools.h"
#include "read_file.h"
#include "station_log.h"

namespace kettlebay {

HostConfig parse_host_config(const std::string& text, std::vector<std::string>* problems) {
  // The order must match HostConfig's members; a braced list also runs the parsers left to right.
  return {parse_station_screen(text, problems), parse_developer_tools(text, problems),
          parse_metrics_settings(text, problems)};
}

HostConfig read_host_config(const std::string& path) {
  const TextFile file = read_text_file(path);
  if (!file.text) return {};
  std::vector<std::string> problems;
  HostConfig config = parse_host_config(*file.text, &problems);
  for (const std::string& problem : problems)
    say(Event::kConfigRejected, "station configuration " + path + ": " + problem);
  return config;
}

}  // namespace kettlebay
