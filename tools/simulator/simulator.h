// The simulated production server: each station's orders and figures, the
// orders it makes up or plays from a scenario, and what it does with the
// frames its displays send. Everything it sends and receives is printed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "display_links.h"
#include "menu.h"
#include "scenario.h"
#include "station.h"

namespace simulator {

class Simulator {
 public:
  // `seed` seeds the order generator.
  explicit Simulator(uint32_t seed);

  // Listens for displays on `host`:`port`.
  bool listen(const std::string& host, int port) { return links_.listen(host, port); }

  // Makes up `rate` new orders a minute for every station, from the menu,
  // `later_percent` of them due 20 to 90 minutes ahead.
  void generate(double rate, double later_percent);

  // Runs every step of a scenario at its time from now.
  void play(const std::vector<Step>& steps);

 private:
  Station& station(const std::string& id);
  std::string opened(const std::string& station_id);
  void received(const std::string& station_id, const std::string& text);
  void send(const std::string& station_id, const std::string& text, const std::string& what);
  void send_update(const std::string& station_id, const nlohmann::ordered_json& update);
  void apply(const Step& step);
  void new_orders();

  Menu menu_;
  std::map<std::string, Station> stations_;
  DisplayLinks links_;
  int next_number_ = 101;
  double later_share_ = 0;
  bool unread_ = false;  // frames from displays are taken off the link and forgotten
};

}  // namespace simulator
