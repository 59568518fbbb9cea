// A scripted run of the production server, read from a file of JSON lines.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

// One line of the file. Each line is one JSON object with "at" (ms after the
// simulator starts) and one action:
//   {"at": 0, "order": {"number": 101, "hash": "a1", "items": {...},
//                       "status": "Total", "age": 95000,
//                       "dueIn": 1800000, "releaseIn": 600000,
//                       "type": "Takeout", "priority": "rush"}}
//       creates or changes an order (status, age, dueIn, releaseIn, type and
//       priority optional; age backdates a new order's timer; dueIn makes
//       it an order for later, due that many ms after the step, before it
//       where it is below 0, and releaseIn says when the server wants it on
//       the board; type is its kind, priority "rush" a rush) and sends the
//       update to the station's displays;
//   {"at": 500, "raw": "text"}   sends the text as it is, in one frame;
//   {"at": 900, "drop": true}    tears every link down without a close frame;
//   {"at": 900, "close": true}   closes every link with a close frame;
//   {"at": 900, "unread": true}  from then on, frames from displays are taken
//       off the links but never read, as by a server about to die.
// "station" (default "1") chooses the station of an order or a raw frame.
struct Step {
  enum class Kind { kOrder, kRaw, kDrop, kClose, kUnread };
  int64_t at_ms = 0;
  Kind kind = Kind::kOrder;
  std::string station = "1";
  nlohmann::ordered_json number, hash, items;
  std::optional<std::string> status;
  int64_t age_ms = 0;
  std::optional<int64_t> due_in_ms, release_in_ms;
  std::optional<std::string> type, priority;
  std::string raw;
};

// The steps in time order, or nothing with `*error` saying which line is wrong.
std::optional<std::vector<Step>> load_scenario(const std::string& path, std::string* error);

}  // namespace simulator
