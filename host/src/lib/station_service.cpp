#include "station_service.h"

#include <cstdio>

namespace kettlebay {
namespace {

constexpr size_t kMaxReport = 1000;

}  // namespace

std::string report_line(const std::string& text) {
  std::string line = "kettlebay: " + text.substr(0, kMaxReport);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

CommandAnswer report_station(const ShellConfig&, const nlohmann::json& args, CommandContext&) {
  const auto text = args.is_object() ? args.find("text") : args.end();
  if (!args.is_object() || text == args.end() || !text->is_string())
    return failure("station.report needs a text");
  std::fprintf(stderr, "%s\n", report_line(text->get<std::string>()).c_str());
  std::fflush(stderr);
  return {true, nullptr};
}

CommandAnswer keep_serves(const ShellConfig&, const nlohmann::json& args,
                          CommandContext& context) {
  const auto serves = args.is_object() ? args.find("serves") : args.end();
  if (!args.is_object() || serves == args.end() || !serves->is_array())
    return failure("station.keep_serves needs a list of serves");
  if (serves->size() > kMaxKeptServes)
    return failure("station.keep_serves keeps at most " + std::to_string(kMaxKeptServes));
  context.kept_serves = *serves;
  return {true, nullptr};
}

CommandAnswer kept_serves(const ShellConfig&, const nlohmann::json&, CommandContext& context) {
  return {true, context.kept_serves};
}

}  // namespace kettlebay
