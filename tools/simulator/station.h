// The production server's lasting state for one kitchen station: its active
// orders, its served orders and its service-time figures.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

// What an order is for, beside its items: for later, when it is promised
// and when the server wants it on the board (else the display takes its
// own lead before the due time), in ms since the epoch, neither for an
// order for now; what kind of order it is ("Dine in", "Takeout",
// "Delivery"); and its priority ("rush"), if any.
struct OrderTerms {
  std::optional<int64_t> due_at;
  std::optional<int64_t> release_at;
  std::optional<std::string> type;
  std::optional<std::string> priority;
  bool any() const { return due_at || release_at || type || priority; }
};

struct Order {
  nlohmann::ordered_json number;  // shown on the card
  nlohmann::ordered_json hash;    // the identity, stable for the order's life
  nlohmann::ordered_json items;   // the complete item map
  std::optional<std::string> status;
  int64_t elapsed = 0;                   // ms of finished timer spans
  std::optional<int64_t> running_since;  // ms since the epoch while the timer runs
  bool served = false;
  OrderTerms terms;
};

enum class ServeOutcome { kServed, kAlreadyServed, kUnknown };

class Station {
 public:
  explicit Station(int current_hour) : current_hour_(current_hour) {}

  // Creates the order or changes its items and status (and its `terms`,
  // where any are given: an order keeps its own through a change of
  // status); returns the order update to send to the station's displays,
  // which carries the order's terms as a record does. A new order's timer
  // starts at `now_ms` less `age_ms`.
  nlohmann::ordered_json upsert(const nlohmann::ordered_json& number,
                                const nlohmann::ordered_json& hash,
                                const nlohmann::ordered_json& items,
                                const std::optional<std::string>& status, int64_t now_ms,
                                int64_t age_ms = 0, const OrderTerms& terms = {});

  // Applies a serve notice. A second notice for an order already served
  // changes nothing.
  ServeOutcome serve(const nlohmann::ordered_json& hash, int64_t elapsed_ms, int local_hour);

  // The init snapshot a display gets when its link opens.
  nlohmann::ordered_json snapshot() const;

  const std::vector<Order>& active() const { return active_; }
  const std::vector<Order>& served() const { return served_; }
  const Order* find_active(const nlohmann::ordered_json& hash) const;

 private:
  std::vector<Order> active_;
  std::vector<Order> served_;
  std::vector<double> served_times_this_hour_;
  std::vector<double> hourly_averages_;
  int current_hour_;
};

}  // namespace simulator
