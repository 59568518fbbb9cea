/*
 * Answers the page's commands through a table of names and handlers; a handler that needs
 * arguments checks them before it changes anything and answers with a failure when they do not
 * fit. The constructor fills one slot for each kept list, from its store when there is a folder.
 * Keeping a list replaces the copy in memory and then saves it, while reading one back is answered
 * from memory alone.
 */
#include "station_service.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "kept_list_file.h"
#include "link_relay.h"
#include "report_line.h"
#include "station_log.h"

namespace kettlebay {
namespace {

CommandAnswer report_station(const nlohmann::json& args) {
  const auto text = args.is_object() ? args.find("text") : args.end();
  if (!args.is_object() || text == args.end() || !text->is_string())
    return failure("station.report needs a text");
  // The page names the kind of event, and the order, where it has them.
  const auto kind = args.find("kind");
  const auto order = args.find("order");
  // An unknown or missing kind does not lose the line: it is said as kOther, and an order that is
  // not text becomes an empty one.
  say(kind != args.end() && kind->is_string() ? event_named(*kind).value_or(Event::kOther)
                                              : Event::kOther,
      text->get<std::string>(),
      order != args.end() && order->is_string() ? order->get<std::string>() : "");
  return {true, nullptr};
}

}  // namespace

StationService::StationService(const std::string& kept_folder, LinkRelay* relay, PageAlive on_alive)
    : relay_(relay), on_alive_(std::move(on_alive)) {
  const std::string fallback = kept_folder.empty() ? std::string() : fallback_kept_lists_folder();
  for (size_t i = 0; i < std::size(kKeptLists); ++i) {
    const KeptList& list = *kKeptLists[i];
    Kept& kept = kept_[i];
    kept.list = &list;
    // Without a folder the slot has no store and starts as an empty array, so keeping and reading
    // back still work in memory.
    if (kept_folder.empty()) continue;
    kept.store.emplace(list, kept_list_path(kept_folder, list), kept_list_path(fallback, list));
    kept.entries = kept.store->load();
  }
}

CommandRows StationService::commands() {
  CommandRows rows = {
      {"station.report", "station:default", report_station},
      {"station.link_to", "station:default",
       [this](const nlohmann::json& args) { return link_to(args); }},
      {"station.link_end_reason", "station:default",
       [this](const nlohmann::json&) { return link_end_reason(); }},
      {"station.alive", "station:default",
       [this](const nlohmann::json& args) -> CommandAnswer {
         if (!args.is_object()) return failure("station.alive needs an object");
         const auto state = args.find("state");
         // A missing state, or one that is not an object, reaches the callback as null, so the
         // tick itself still counts.
         if (on_alive_)
           on_alive_(state != args.end() && state->is_object() ? *state : nlohmann::json());
         return {true, nullptr};
       }},
  };
  // The handlers hold references to elements of the member array, which never move, so they stay
  // good as long as the service does.
  for (Kept& kept : kept_) {
    rows.push_back({std::string("station.keep_") + kept.list->name, "station:default",
                    [&kept](const nlohmann::json& args) { return keep(kept, args); }});
    rows.push_back({std::string("station.kept_") + kept.list->name, "station:default",
                    [&kept](const nlohmann::json&) -> CommandAnswer {
                      return {true, kept.entries};
                    }});
  }
  return rows;
}

CommandAnswer StationService::keep(Kept& kept, const nlohmann::json& args) {
  const KeptList& list = *kept.list;
  const std::string command = std::string("station.keep_") + list.name;
  const auto entries = args.is_object() ? args.find(list.member) : args.end();
  const std::string needs = command + " needs a list of " + list.member;
  if (!args.is_object() || entries == args.end() || !entries->is_array()) return failure(needs);
  // A list refused here or by the checks around it leaves the one kept before untouched.
  if (entries->size() > kMaxKeptEntries)
    return failure(command + " keeps at most " + std::to_string(kMaxKeptEntries));
  if (!is_kept_list(list, *entries)) return failure(needs);
  // The same list sent again succeeds without another save.
  if (*entries == kept.entries) return {true, nullptr};
  kept.entries = *entries;
  if (kept.store) kept.store->save(kept.entries);
  return {true, nullptr};
}

CommandAnswer StationService::link_to(const nlohmann::json& args) {
  const auto host = args.is_object() ? args.find("host") : args.end();
  const auto port = args.is_object() ? args.find("port") : args.end();
  // The port's type is tested before its value, and the range keeps the later conversion to
  // uint16_t exact: 65536 would wrap to 0.
  if (!args.is_object() || host == args.end() || !host->is_string() || port == args.end() ||
      !port->is_number_integer() || *port < 1 || *port > 65535)
    return failure("station.link_to needs a host and a port");
  // "[::1]" becomes "::1", while a bare "[]" is too short to be stripped and stays as it is.
  std::string name = host->get<std::string>();
  // A URL writes an IPv6 address in brackets; the relay is asked for the address.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  if (relay_) relay_->allow(name, port->get<uint16_t>());
  return {true, nullptr};
}

CommandAnswer StationService::link_end_reason() {
  // No relay and an empty reason give the page the same answer, null.
  const std::string reason = relay_ ? relay_->take_end_reason() : std::string();
  return {true, reason.empty() ? nlohmann::json(nullptr) : nlohmann::json(reason)};
}

}  // namespace kettlebay
