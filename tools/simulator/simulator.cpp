/*
 * Runs the production server as callbacks on the GLib main loop. Scripted steps and generated
 * orders both go through a station's upsert, and the update it returns is sent to that station's
 * displays and printed; serve notices come back through received to the same station. Timers and
 * link handlers hold a bare pointer to the simulator, and nothing here removes the timers, so it
 * must live for as long as the loop runs.
 */
#include "simulator.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "printed_lines.h"

namespace simulator {
namespace {

// Wall clock time in milliseconds since the epoch; due and release times are built by adding to
// it.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int local_hour() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

// Runs `action` once, `ms` from now, on the main loop.
void after(int64_t ms, std::function<void()> action) {
  // A negative delay is raised to 0, so the action runs as soon as the loop can. Cast as it is, -5
  // would become 4294967291 ms, a wait of some 49 days.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<int64_t>(ms, 0)),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source also calls the destroy function below, which frees the heap copy of
        // the action.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(action)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Two units of Fries and one of Tomato Soup read "2 Fries, 1 Tomato Soup". A scenario's items are
// not checked for shape, so units that are no array count as 0, and items that are no object are
// printed as JSON.
std::string describe_items(const nlohmann::ordered_json& items) {
  std::string text;
  if (!items.is_object()) return items.dump();
  for (const auto& [name, units] : items.items()) {
    if (!text.empty()) text += ", ";
    text += std::to_string(units.is_array() ? units.size() : 0) + " " + name;
  }
  return text;
}

// Strings lose their JSON quotes, so the hash "a1" prints as [a1]; a number such as 101 prints as
// its digits.
std::string label(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

Simulator::Simulator(uint32_t seed)
    : menu_(seed),
      links_({[this](const std::string& id) { return opened(id); },
              [this](const std::string& id, const std::string& text) { received(id, text); }}) {
  // new_orders only walks stations that exist, so without this one nothing would be generated
  // until a display linked.
  station("1");  // the station of the shipped configuration
}

void Simulator::play(const std::vector<Step>& steps) {
  // The step is copied into the timer, so the caller's vector need not outlive this call.
  for (const Step& step : steps) after(step.at_ms, [this, step] { apply(step); });
}

void Simulator::generate(double rate, double later_percent) {
  later_share_ = later_percent / 100;
  if (rate <= 0) return;
  // A rate of 4 gives 60000 / 4 = 15000 ms. The repeating timer counts from this call and not from
  // the early first order, so orders come at about 1, 15 and 30 seconds.
  const guint interval = static_cast<guint>(60000.0 / rate);
  g_timeout_add(
      interval,
      [](gpointer self) -> gboolean {
        static_cast<Simulator*>(self)->new_orders();
        return G_SOURCE_CONTINUE;
      },
      this);
  after(1000, [this] { new_orders(); });  // the first one soon after start
}

Station& Simulator::station(const std::string& id) {
  // An id seen for the first time gets a new station, so a display or a step may name a station
  // without setting it up; a known id keeps its state.
  return stations_.try_emplace(id, local_hour()).first->second;
}

std::string Simulator::opened(const std::string& station_id) {
  // Orders made before the display linked reach it through this snapshot, which the links send as
  // its first frame.
  const Station& kitchen = station(station_id);
  std::printf("-> station %s: %s, %zu served\n", station_id.c_str(),
              kettlebay::printed::init(kitchen.active().size()).c_str(), kitchen.served().size());
  return kitchen.snapshot().dump();
}

void Simulator::send(const std::string& station_id, const std::string& text,
                     const std::string& what) {
  // With no display linked the line is still printed, and the station already holds the order, as
  // upsert runs before the send.
  const int count = links_.send(station_id, text);
  std::printf("-> station %s: %s%s\n", station_id.c_str(), what.c_str(),
              count ? "" : " (no display connected)");
}

void Simulator::send_update(const std::string& station_id, const nlohmann::ordered_json& update) {
  // An update without a status is printed as in progress. The other keys are read from a const
  // object, so the update must hold them.
  const std::string status =
      update.contains("orderStatus") ? update["orderStatus"].get<std::string>() : "in progress";
  send(station_id, update.dump(),
       "order " + label(update["orderId"]) + " [" + label(update["orderHash"]) + "] " + status +
           ": " + describe_items(update["items"]));
}

void Simulator::apply(const Step& step) {
  switch (step.kind) {
    case Step::Kind::kOrder: {
      // One reading of the clock serves the due time, the release time and the upsert, so they are
      // all measured from the same instant. A "dueIn" of -60000 makes the order a minute late from
      // the start.
      const int64_t now = now_ms();
      OrderTerms terms;
      if (step.due_in_ms) terms.due_at = now + *step.due_in_ms;
      if (step.release_in_ms) terms.release_at = now + *step.release_in_ms;
      terms.type = step.type;
      terms.priority = step.priority;
      send_update(step.station, station(step.station)
                                    .upsert(step.number, step.hash, step.items, step.status, now,
                                            step.age_ms, terms));
      break;
    }
    case Step::Kind::kRaw:
      // The frame goes out whole; only the printed line is cut, at 60 bytes. No station's orders
      // change.
      send(step.station, step.raw, "raw frame: " + step.raw.substr(0, 60));
      break;
    case Step::Kind::kDrop:
      std::printf("x dropping every link without a close frame\n");
      links_.drop_all();
      break;
    case Step::Kind::kUnread:
      std::printf("x leaving every frame from displays %s\n", kettlebay::printed::kUnreadFromNowOn);
      // Nothing here clears this again, so it also holds for displays that link later.
      unread_ = true;
      break;
    case Step::Kind::kClose:
      std::printf("x closing every link with a close frame\n");
      links_.close_all("closing for the scenario");
      break;
  }
}

// A new order for every station, moved along as a kitchen would see it:
// the guest may add, change and cut dishes while it is prepared, then it is totalled (or voided),
// and some are paid before they are served.
void Simulator::new_orders() {
  for (auto& [id, kitchen] : stations_) {
    // The timers below run long after this loop has ended, so they keep a copy of the id and look
    // the station up again.
    const std::string station_id = id;
    const nlohmann::ordered_json number = next_number_++;
    const nlohmann::ordered_json hash = menu_.hash();
    // Shared by the timers below: the change writes the new dishes here, and the later total and
    // payment read them, so they do not bring back the first version of the order.
    auto items = std::make_shared<nlohmann::ordered_json>(menu_.items());
    // Its kind, now and then a rush, and, for a share, an order placed
    // ahead: a collection or a delivery for later today.
    OrderTerms terms = menu_.terms();
    // The share is tested first, so with no orders for later no random number is used and a seed
    // gives the same items as without the option.
    if (later_share_ > 0 && menu_.chance(later_share_))
      terms.due_at = now_ms() + static_cast<int64_t>(menu_.between(20, 90)) * 60000;
    send_update(station_id, kitchen.upsert(number, hash, *items, std::nullopt, now_ms(), 0, terms));
    if (menu_.chance(0.3)) {
      // At 20 seconds at the latest, the change is due before the total, which comes after 25 at
      // the earliest.
      after(menu_.between(8000, 20000), [this, station_id, number, hash, items] {
        // A display may have served the order in the meantime; an upsert would then bring back an
        // order that is done.
        if (!station(station_id).find_active(hash)) return;
        *items = menu_.changed(*items);
        send_update(station_id,
                    station(station_id).upsert(number, hash, *items, std::nullopt, now_ms()));
      });
    }
    const bool void_it = menu_.chance(0.08);
    // Voiding was drawn ahead, so this one timer sends either final state. Paying is drawn only
    // once the order has been totalled.
    after(menu_.between(25000, 45000), [this, station_id, number, hash, items, void_it] {
      if (!station(station_id).find_active(hash)) return;
      send_update(
          station_id,
          station(station_id).upsert(number, hash, *items, void_it ? "Void" : "Total", now_ms()));
      // A voided order ends here, and so do about half of the others. The rest are paid 5 to 30
      // seconds after the total, so 30 to 75 seconds after the order was made, unless served
      // first.
      if (void_it || !menu_.chance(0.5)) return;
      after(menu_.between(5000, 30000), [this, station_id, number, hash, items] {
        if (!station(station_id).find_active(hash)) return;
        send_update(station_id, station(station_id).upsert(number, hash, *items, "Paid", now_ms()));
      });
    });
  }
}

void Simulator::received(const std::string& station_id, const std::string& text) {
  // Comes before any parsing, so a serve notice leaves its order active and only the printed line
  // shows that a frame came.
  if (unread_) {
    std::printf("<- station %s: %s\n", station_id.c_str(), kettlebay::printed::kFrameLeftUnread);
    return;
  }
  // Bad JSON gives a discarded value, which is no object, so it ends in the same branch as a
  // message of the wrong shape. The object test must stay first, as value throws on anything else.
  const auto message = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!message.is_object() || message.value("type", "") != "serve" ||
      !message.contains("orderHash") || !message.contains("elapsed") ||
      !message["elapsed"].is_number()) {
    std::printf("<- station %s: unreadable message: %s\n", station_id.c_str(),
                text.substr(0, 200).c_str());
    return;
  }
  const nlohmann::ordered_json& hash = message["orderHash"];
  const int64_t elapsed = message["elapsed"].get<int64_t>();
  // The station decides whether the notice counts, so a repeated one is told apart from one for an
  // unknown order. The outcome is only printed; no answer goes back to the display.
  switch (station(station_id).serve(hash, elapsed, local_hour())) {
    case ServeOutcome::kServed:
      std::printf("<- station %s: %s %lld ms\n", station_id.c_str(),
                  kettlebay::printed::serve_taken(label(hash)).c_str(),
                  static_cast<long long>(elapsed));
      break;
    case ServeOutcome::kAlreadyServed:
      std::printf("<- station %s: %s ignored: already served\n", station_id.c_str(),
                  kettlebay::printed::serve(label(hash)).c_str());
      break;
    case ServeOutcome::kUnknown:
      std::printf("<- station %s: %s ignored: no such order\n", station_id.c_str(),
                  kettlebay::printed::serve(label(hash)).c_str());
      break;
  }
}

}  // namespace simulator
