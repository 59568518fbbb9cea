#include "commands.h"

#include <gio/gio.h>

#include <algorithm>

#include "gobject_ptr.h"
#include "read_file.h"
#include "station_service.h"

namespace kettlebay {
namespace {

bool window_has_permission(const ShellConfig& config, std::string_view window,
                           std::string_view permission) {
  for (const Capability& capability : config.capabilities) {
    const bool for_window = std::find(capability.windows.begin(), capability.windows.end(),
                                      window) != capability.windows.end();
    if (for_window && std::find(capability.permissions.begin(), capability.permissions.end(),
                                permission) != capability.permissions.end())
      return true;
  }
  return false;
}

std::string text_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return {};
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

CommandAnswer open_url(const ShellConfig&, const nlohmann::json& args, CommandContext& context) {
  const std::string url = text_arg(args, "url");
  // Only links the desktop opens in a browser, a mail or a phone program:
  // never a local file or a program of another scheme.
  if (!is_external_link(url)) return failure("not a web, e-mail or telephone link: " + url);
  context.open_link(url.c_str());
  return {true, nullptr};
}

CommandAnswer reveal_file(const ShellConfig&, const nlohmann::json& args, CommandContext& context) {
  const std::string path = text_arg(args, "path");
  if (path.empty() || path[0] != '/') return failure("not an absolute path: " + path);
  auto file = adopt(g_file_new_for_path(path.c_str()));
  auto folder = adopt(g_file_get_parent(file.get()));
  if (!folder) return failure("no folder holds " + path);
  // The folder opens in the file manager, whatever the file itself is.
  GCharPtr uri(g_file_get_uri(folder.get()));
  context.open_link(uri.get());
  return {true, nullptr};
}

}  // namespace

const std::vector<BuiltinCommand> kBuiltinCommands = {
    {"app.name", "core:default",
     [](const ShellConfig& config, const nlohmann::json&, CommandContext&) -> CommandAnswer {
       return {true, std::string(config.product_name)};
     }},
    {"app.version", "core:default",
     [](const ShellConfig& config, const nlohmann::json&, CommandContext&) -> CommandAnswer {
       return {true, std::string(config.version)};
     }},
    {"opener.open_url", "opener:default", open_url},
    {"opener.reveal_file", "opener:default", reveal_file},
    {"station.report", "station:default", report_station},
    {"station.keep_serves", "station:default", keep_serves},
    {"station.kept_serves", "station:default", kept_serves},
    {"station.link_to", "station:default", link_to},
    {"station.link_end_reason", "station:default", link_end_reason},
};

CommandAnswer run_command(const ShellConfig& config, std::string_view window_label,
                          std::string_view name, const nlohmann::json& args,
                          CommandContext& context) {
  if (name == "read_file") return read_file_command(args);
  const auto builtin = std::find_if(kBuiltinCommands.begin(), kBuiltinCommands.end(),
                                    [&](const BuiltinCommand& c) { return c.name == name; });
  if (builtin == kBuiltinCommands.end())
    return failure("Command " + std::string(name) + " not found");
  if (!window_has_permission(config, window_label, builtin->permission))
    return failure("Command " + std::string(name) + " not allowed by ACL");
  return builtin->run(config, args, context);
}

}  // namespace kettlebay
