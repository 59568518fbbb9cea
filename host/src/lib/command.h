// What every host command speaks: its answer, and the row that names it,
// the permission set that grants it and what it does. The services hand
// their rows to the command table; nothing here knows of any service.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kettlebay {

// A command's answer: success or failure, with one JSON value.
struct CommandAnswer {
  bool ok;
  nlohmann::json value;
};

// A failed answer whose value is the error text the page sees.
inline CommandAnswer failure(std::string text) { return {false, std::move(text)}; }

// One built-in command: its name, the permission set that grants it, and
// what it does with its arguments.
struct CommandRow {
  std::string name;
  std::string permission;
  std::function<CommandAnswer(const nlohmann::json& args)> run;
};

using CommandRows = std::vector<CommandRow>;

}  // namespace kettlebay
