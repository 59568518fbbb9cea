/*
 * Moves the embedded icon into the caller's configuration, which stays untouched when the icon or
 * the entry page is missing.
 */
#include "shell_config.h"

#include "asset_table.h"

namespace kettlebay {

bool build_shell_config(ShellConfig* config) {
  std::optional<std::string> icon = find_asset(kIconFiles, "/icon.png");
  if (!icon || !find_asset(kPageFiles, "/index.html")) return false;
  config->icon_png = std::move(*icon);
  return true;
}

}  // namespace kettlebay
