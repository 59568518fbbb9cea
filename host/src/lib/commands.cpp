/*
 * Builds the list of commands the page may call and answers one call from it. command_table puts
 * the shell's own two rows ahead of those the services hand in; run_command finds a row by name,
 * checks its permission against the window's capabilities and runs it. Both work from a
 * ShellConfig, which the shell's rows hold by reference.
 */
#include "commands.h"

#include <algorithm>
#include <string>

#include "read_file.h"

namespace kettlebay {
namespace {

bool window_has_permission(const ShellConfig& config, std::string_view window,
                           std::string_view permission) {
  // One capability must name both the window and the permission; a window named in one and a
  // permission only in another grant nothing.
  for (const Capability& capability : config.capabilities) {
    const bool for_window = std::find(capability.windows.begin(), capability.windows.end(),
                                      window) != capability.windows.end();
    if (for_window && std::find(capability.permissions.begin(), capability.permissions.end(),
                                permission) != capability.permissions.end())
      return true;
  }
  return false;
}

}  // namespace

CommandRows command_table(const ShellConfig& config, CommandRows services) {
  // The page never asks for its name or version; a script in the developer
  // tools does, to tell which build a station runs, and the bridge's tests.
  CommandRows table = {
      {"app.name", "core:default",
       [&config](const nlohmann::json&) -> CommandAnswer {
         return {true, std::string(config.product_name)};
       }},
      {"app.version", "core:default",
       [&config](const nlohmann::json&) -> CommandAnswer {
         return {true, std::string(config.version)};
       }},
  };
  for (CommandRow& row : services) table.push_back(std::move(row));
  return table;
}

CommandAnswer run_command(const ShellConfig& config, const CommandRows& table,
                          std::string_view window_label, std::string_view name,
                          const nlohmann::json& args) {
  // Answered before the table is searched, so a service row named read_file would never run.
  if (name == "read_file") return read_file_command(args);
  // The first match wins, so a service row cannot replace app.name or app.version.
  const auto row =
      std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return r.name == name; });
  if (row == table.end()) return failure("Command " + std::string(name) + " not found");
  if (!window_has_permission(config, window_label, row->permission))
    return failure("Command " + std::string(name) + " not allowed by ACL");
  return row->run(args);
}

}  // namespace kettlebay
