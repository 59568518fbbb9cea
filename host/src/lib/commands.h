// The host commands the page can call through the bridge, and which of them
// the window's permissions grant.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "command.h"
#include "shell_config.h"

namespace kettlebay {

// The shell's own rows (app.name, app.version), then the services' rows.
// `config` must outlive the table.
CommandRows command_table(const ShellConfig& config, CommandRows services);

// Runs one command of `table` for the window `window_label`. `read_file`
// needs no permission; a row needs its permission set, or it is refused
// "not allowed by ACL"; any other name is not found.
CommandAnswer run_command(const ShellConfig& config, const CommandRows& table,
                          std::string_view window_label, std::string_view name,
                          const nlohmann::json& args);

}  // namespace kettlebay
