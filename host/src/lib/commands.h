// The host commands the page can call through the bridge, and which of them
// the window's permissions grant.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "opener.h"
#include "shell_config.h"

namespace kettlebay {

class LinkRelay;

// A command's answer: success or failure, with one JSON value.
struct CommandAnswer {
  bool ok;
  nlohmann::json value;
};

// A failed answer whose value is the error text the page sees.
inline CommandAnswer failure(std::string text) { return {false, std::move(text)}; }

// What the commands of one web view reach besides their arguments: the
// desktop opener, the relay that carries the view's link (null when there
// is none), and what the station service keeps for the view's pages.
struct CommandContext {
  OpenLink open_link = nullptr;
  LinkRelay* relay = nullptr;
  nlohmann::json kept_serves = nlohmann::json::array();
  std::string kept_serves_file;  // where they outlive the process; none when empty
};

// A built-in service operation, the permission set that grants it, and what
// it does.
struct BuiltinCommand {
  std::string_view name;
  std::string_view permission;
  CommandAnswer (*run)(const ShellConfig& config, const nlohmann::json& args,
                       CommandContext& context);
};

// Every built-in operation of the shell. An operation whose permission set
// a window's capability lacks is refused "not allowed by ACL".
extern const std::vector<BuiltinCommand> kBuiltinCommands;

// Runs one command for the window `window_label`. `read_file` needs no
// permission; built-ins need their set; any other name is not found.
CommandAnswer run_command(const ShellConfig& config, std::string_view window_label,
                          std::string_view name, const nlohmann::json& args,
                          CommandContext& context);

}  // namespace kettlebay
