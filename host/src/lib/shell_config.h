// The shell configuration: identity, the one window and the application-wide
// settings, built once at start-up from the build's defaults; the station
// configuration may then fill the screen with the window and turn on the
// developer tools (startup.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kettlebay {

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = "Kettlebay";
  int width = 1024;  // content area, not counting the frame
  int height = 768;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = false;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool javascript = true;
  // The engine's developer tools; the start-up turns them on where asked
  // (developer_tools.h).
  bool developer_tools = false;
};

// Grants permission sets of the shell's services to windows.
struct Capability {
  std::string_view identifier;
  std::vector<std::string_view> windows;
  std::vector<std::string_view> permissions;
};

struct ShellConfig {
  std::string_view product_name = "kettlebay";
  std::string_view version = "0.1.0";
  std::string_view identifier = "org.kettlebay.Display";
  WindowConfig window;
  // The page calls the station service only; the application's own command,
  // read_file, needs no permission.
  std::vector<Capability> capabilities = {
      {"default", {"main"}, {"core:default", "opener:default", "station:default"}}};
  std::string icon_png;  // 512x512 RGBA, decompressed from the executable
};

// Builds the configuration, decompressing the embedded icon and checking that
// the embedded page has its entry document. Returns false when the embedded
// data is unusable.
bool build_shell_config(ShellConfig* config);

}  // namespace kettlebay
