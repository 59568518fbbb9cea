/*
 * Moves a station's orders from an active list to a served one and keeps the serving times by
 * hour. An order enters or changes through upsert, which also builds the message for the displays,
 * and leaves the active list through serve. Both look orders up by hash, so the shown number plays
 * no part in matching. The snapshot reads the same lists and figures and changes nothing.
 */
#include "station.h"

#include <algorithm>
#include <numeric>

namespace simulator {
namespace {

// An order's terms, as its record and its updates carry them.
void add_terms(nlohmann::ordered_json& json, const OrderTerms& terms) {
  if (terms.due_at) json["dueAt"] = *terms.due_at;
  if (terms.release_at) json["releaseAt"] = *terms.release_at;
  if (terms.type) json["orderType"] = *terms.type;
  if (terms.priority) json["priority"] = *terms.priority;
}

nlohmann::ordered_json record(const Order& order) {
  // A stopped timer is sent as a null runningSince, while an unset status or term has no key at
  // all.
  nlohmann::ordered_json json = {{"orderNum", order.number}, {"orderId", order.hash},
                                 {"items", order.items},     {"elapsed", order.elapsed},
                                 {"runningSince", nullptr},  {"served", order.served}};
  if (order.running_since) json["runningSince"] = *order.running_since;
  if (order.status) json["status"] = *order.status;
  add_terms(json, order.terms);
  return json;
}

// The order of `orders` whose identity is `hash`, or their end.
template <typename Orders>
auto find_by_hash(Orders& orders, const nlohmann::ordered_json& hash) {
  return std::find_if(orders.begin(), orders.end(),
                      [&](const Order& order) { return order.hash == hash; });
}

}  // namespace

const Order* Station::find_active(const nlohmann::ordered_json& hash) const {
  const auto it = find_by_hash(active_, hash);
  // The pointer leads into the vector, so a later upsert or serve can leave it dangling.
  return it == active_.end() ? nullptr : &*it;
}

nlohmann::ordered_json Station::upsert(const nlohmann::ordered_json& number,
                                       const nlohmann::ordered_json& hash,
                                       const nlohmann::ordered_json& items,
                                       const std::optional<std::string>& status, int64_t now_ms,
                                       int64_t age_ms, const OrderTerms& terms) {
  auto it = find_by_hash(active_, hash);
  // Only "Paid" is held back for a served order; the update is still returned.
  const bool paid_after_serve = status == "Paid" && find_by_hash(served_, hash) != served_.end();
  if (it != active_.end()) {
    it->items = items;
    it->status = status;
    // Terms are replaced as a set: giving only a priority drops an earlier due time.
    if (terms.any()) it->terms = terms;
  } else if (!paid_after_serve) {
    Order order;
    order.number = number;
    order.hash = hash;
    order.items = items;
    order.status = status;
    // At 1000000 with an age of 4000 the timer starts at 996000.
    order.running_since = now_ms - age_ms;
    order.terms = terms;
    active_.push_back(std::move(order));
    // push_back may move the storage, so the iterator is taken afresh before the terms are read
    // through it below.
    it = active_.end() - 1;
  }
  // Here orderId is the shown number and orderHash the identity; in a record, orderId is the
  // identity.
  nlohmann::ordered_json update = {
      {"type", "order"}, {"orderId", number}, {"orderHash", hash}, {"items", items}};
  if (status) update["orderStatus"] = *status;
  add_terms(update, it != active_.end() ? it->terms : terms);
  return update;
}

ServeOutcome Station::serve(const nlohmann::ordered_json& hash, int64_t elapsed_ms,
                            int local_hour) {
  const auto it = find_by_hash(active_, hash);
  if (it == active_.end())
    return find_by_hash(served_, hash) != served_.end() ? ServeOutcome::kAlreadyServed
                                                        : ServeOutcome::kUnknown;
  // The order is moved out first, as erase ends the iterator's validity.
  Order order = std::move(*it);
  active_.erase(it);
  order.served = true;
  order.running_since.reset();
  order.elapsed = elapsed_ms;

  // The same figures the displays keep: a void order counts no time, and a
  // change of the local hour closes the hour's bucket.
  if (order.status != "Void") served_times_this_hour_.push_back(static_cast<double>(elapsed_ms));
  // The time just added counts in the old hour: 4000 at hour 9, then 6000 at hour 10, closes with
  // 5000 and leaves the new bucket empty.
  if (local_hour != current_hour_) {
    // An hour without counted times adds no average, which also avoids dividing by zero.
    if (!served_times_this_hour_.empty())
      hourly_averages_.push_back(
          std::accumulate(served_times_this_hour_.begin(), served_times_this_hour_.end(), 0.0) /
          served_times_this_hour_.size());
    served_times_this_hour_.clear();
    current_hour_ = local_hour;
  }
  served_.push_back(std::move(order));
  return ServeOutcome::kServed;
}

nlohmann::ordered_json Station::snapshot() const {
  // Starting from array() makes an empty list go out as [] and not null.
  nlohmann::ordered_json active = nlohmann::ordered_json::array();
  for (const Order& order : active_) active.push_back(record(order));
  nlohmann::ordered_json served = nlohmann::ordered_json::array();
  for (const Order& order : served_) served.push_back(record(order));
  return {{"type", "init"},
          {"activeOrders", active},
          {"servedOrders", served},
          {"servedTimesThisHour", served_times_this_hour_},
          {"hourlyAverages", hourly_averages_},
          {"currentHour", current_hour_}};
}

}  // namespace simulator
