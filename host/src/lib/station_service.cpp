#include "station_service.h"

#include <algorithm>
#include <cstdio>

#include "kept_serves_file.h"
#include "link_relay.h"

namespace kettlebay {
namespace {

constexpr size_t kMaxReport = 1000;

}  // namespace

std::string report_line(const std::string& text) {
  // Cut before the character that the limit falls in, never inside it: the
  // journal takes only whole UTF-8.
  size_t cut = std::min(text.size(), kMaxReport);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
    --cut;
  std::string line = "kettlebay: " + text.substr(0, cut);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

namespace {

CommandAnswer report_station(const nlohmann::json& args) {
  const auto text = args.is_object() ? args.find("text") : args.end();
  if (!args.is_object() || text == args.end() || !text->is_string())
    return failure("station.report needs a text");
  std::fprintf(stderr, "%s\n", report_line(text->get<std::string>()).c_str());
  std::fflush(stderr);
  return {true, nullptr};
}

}  // namespace

StationService::StationService(const std::string& kept_serves_file, LinkRelay* relay)
    : relay_(relay) {
  if (kept_serves_file.empty()) return;
  kept_serves_store_.emplace(kept_serves_file, fallback_kept_serves_path());
  kept_serves_ = kept_serves_store_->load();
}

CommandRows StationService::commands() {
  return {
      {"station.report", "station:default", report_station},
      {"station.keep_serves", "station:default",
       [this](const nlohmann::json& args) { return keep_serves(args); }},
      {"station.kept_serves", "station:default",
       [this](const nlohmann::json&) -> CommandAnswer {
         return {true, kept_serves_};
       }},
      {"station.link_to", "station:default",
       [this](const nlohmann::json& args) { return link_to(args); }},
      {"station.link_end_reason", "station:default",
       [this](const nlohmann::json&) { return link_end_reason(); }},
  };
}

CommandAnswer StationService::keep_serves(const nlohmann::json& args) {
  const auto serves = args.is_object() ? args.find("serves") : args.end();
  if (!args.is_object() || serves == args.end() || !serves->is_array())
    return failure("station.keep_serves needs a list of serves");
  if (serves->size() > kMaxKeptServes)
    return failure("station.keep_serves keeps at most " + std::to_string(kMaxKeptServes));
  if (!is_serve_list(*serves)) return failure("station.keep_serves needs a list of serves");
  if (*serves == kept_serves_) return {true, nullptr};
  kept_serves_ = *serves;
  if (kept_serves_store_) kept_serves_store_->save(kept_serves_);
  return {true, nullptr};
}

CommandAnswer StationService::link_to(const nlohmann::json& args) {
  const auto host = args.is_object() ? args.find("host") : args.end();
  const auto port = args.is_object() ? args.find("port") : args.end();
  if (!args.is_object() || host == args.end() || !host->is_string() || port == args.end() ||
      !port->is_number_integer() || *port < 1 || *port > 65535)
    return failure("station.link_to needs a host and a port");
  std::string name = host->get<std::string>();
  // A URL writes an IPv6 address in brackets; the relay is asked for the address.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  if (relay_) relay_->allow(name, port->get<uint16_t>());
  return {true, nullptr};
}

CommandAnswer StationService::link_end_reason() {
  const std::string reason = relay_ ? relay_->take_end_reason() : std::string();
  return {true, reason.empty() ? nlohmann::json(nullptr) : nlohmann::json(reason)};
}

}  // namespace kettlebay
