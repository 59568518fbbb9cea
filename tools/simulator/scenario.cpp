/*
 * Turns a file of JSON lines into steps sorted by time. Each line is parsed, then checked and
 * converted by parse_step; the first bad line ends the load, so a caller gets the whole script or
 * none of it.
 */
#include "scenario.h"

#include <algorithm>
#include <fstream>

namespace simulator {
namespace {

std::optional<Step> parse_step(const nlohmann::ordered_json& line, std::string* error) {
  // The line is const, and reading a missing key of a const object with [] is undefined, so each
  // key is tested with contains before it is read.
  if (!line.is_object() || !line.contains("at") || !line["at"].is_number()) {
    *error = "each line needs a number \"at\"";
    return std::nullopt;
  }
  Step step;
  step.at_ms = line["at"].get<int64_t>();
  // A station given as the number 2 becomes the text "2", the same station as the string "2".
  if (line.contains("station"))
    step.station =
        line["station"].is_string() ? line["station"].get<std::string>() : line["station"].dump();
  // The first action found wins: a line with both "order" and "raw" is an order. The kind needs no
  // setting here, as kOrder is the default.
  if (line.contains("order")) {
    const nlohmann::ordered_json& order = line["order"];
    if (!order.is_object() || !order.contains("number") || !order.contains("hash") ||
        !order.contains("items")) {
      *error = "an order needs \"number\", \"hash\" and \"items\"";
      return std::nullopt;
    }
    step.number = order["number"];
    step.hash = order["hash"];
    step.items = order["items"];
    // An optional field of the wrong type is passed over and keeps its default; it does not reject
    // the line.
    if (order.contains("status") && order["status"].is_string())
      step.status = order["status"].get<std::string>();
    if (order.contains("age") && order["age"].is_number())
      step.age_ms = order["age"].get<int64_t>();
    if (order.contains("dueIn") && order["dueIn"].is_number())
      step.due_in_ms = order["dueIn"].get<int64_t>();
    if (order.contains("releaseIn") && order["releaseIn"].is_number())
      step.release_in_ms = order["releaseIn"].get<int64_t>();
    if (order.contains("type") && order["type"].is_string())
      step.type = order["type"].get<std::string>();
    if (order.contains("priority") && order["priority"].is_string())
      step.priority = order["priority"].get<std::string>();
  } else if (line.contains("raw") && line["raw"].is_string()) {
    step.kind = Step::Kind::kRaw;
    step.raw = line["raw"].get<std::string>();
  } else if (line.value("drop", false)) {
    step.kind = Step::Kind::kDrop;
  } else if (line.value("close", false)) {
    step.kind = Step::Kind::kClose;
  } else if (line.value("unread", false)) {
    step.kind = Step::Kind::kUnread;
  } else {
    *error = "a line needs \"order\", \"raw\", \"drop\", \"close\" or \"unread\"";
    return std::nullopt;
  }
  return step;
}

}  // namespace

std::optional<std::vector<Step>> load_scenario(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  std::vector<Step> steps;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // Blank lines are skipped but still counted, so the number in an error matches the line in the
    // file.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions off, bad JSON comes back as a discarded value, and the preset "not JSON"
    // stands as the reason; parse_step overwrites it with its own.
    const auto line = nlohmann::ordered_json::parse(text, nullptr, false);
    std::string why = "not JSON";
    std::optional<Step> step = line.is_discarded() ? std::nullopt : parse_step(line, &why);
    if (!step) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    steps.push_back(std::move(*step));
  }
  // Steps of equal time keep their file order: lines at 500, 0 and 500 play as the second, the
  // first, then the third.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at_ms < b.at_ms; });
  return steps;
}

}  // namespace simulator
