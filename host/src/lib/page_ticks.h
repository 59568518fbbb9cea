// What the host hears of the page's once-a-second tick, and whom it tells:
// the keeper (the page still answers), the service manager (the board is
// up; the kitchen's state as the unit's status line; a reload of the
// settings done, once the page tells one more, or is a new page that read
// them at its start), the supervisor (a
// display that linked was a good start, through the file
// KETTLEBAY_LINKED_FILE names), and the health writer, which reads the
// page's last state from here.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace kettlebay {

class PageKeeper;
class ServiceNotifier;

class PageTicks {
 public:
  explicit PageTicks(ServiceNotifier* service);
  PageTicks(const PageTicks&) = delete;
  PageTicks& operator=(const PageTicks&) = delete;

  // The keeper told of each tick from now on.
  void tell(PageKeeper* keeper) { keeper_ = keeper; }
  // A tick of the page, with the station's `state` when it carries one
  // (health.js), else null.
  void heard(const nlohmann::json& state);

  // The page's last state (null before the first), and how many seconds ago
  // it came.
  const nlohmann::json& state() const { return state_; }
  double state_age_seconds() const;
  // The late releases the pages have said: each page counts its own from
  // its start, and a new page's count adds to those before it.
  double late_releases() const { return late_releases_before_ + late_releases_told_; }

 private:
  ServiceNotifier* service_;
  PageKeeper* keeper_ = nullptr;
  nlohmann::json state_;
  int64_t state_at_us_ = 0;
  // How many times the page had read its settings again, as it last told.
  nlohmann::json config_reloads_;
  double late_releases_before_ = 0;
  double late_releases_told_ = 0;
  // Since when the link has been down, as the page told (monotonic).
  std::optional<int64_t> link_down_since_us_;
  // Where the supervisor hears that the display linked; null once said,
  // or when no supervisor asked.
  const char* linked_mark_;
};

}  // namespace kettlebay
