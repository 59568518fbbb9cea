#include "virtual_screen.h"

#include <chrono>
#include <thread>

#include "x11_window.h"

namespace kettlebay::testing {

VirtualScreen::VirtualScreen(Server server, int width, int height) : kind_(server) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // -displayfd: the server takes a free display number and prints it once
  // it accepts connections.
  server_ = std::make_unique<Process>(
      server == Server::kXvfb
          ? std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                     "-screen", "0", size + "x24"}
          : std::vector<std::string>{"/usr/bin/Xephyr", "-displayfd", "1", "-nolisten", "tcp",
                                     "-resizeable", "-screen", size},
      "/");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The number is the output's first line, before any message of the server.
    const std::string output = server_->output();
    const size_t end = output.find('\n');
    if (end != std::string::npos && end > 0 &&
        output.find_first_not_of("0123456789") == end) {
      name_ = ":" + output.substr(0, end);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool VirtualScreen::change_size(int width, int height) {
  if (kind_ != Server::kXephyr) return false;
  X11 outer;
  const auto window = outer.wait_for_window("Xephyr on " + name_ + ".", 5000);
  if (!window) return false;
  outer.resize(*window, width, height);
  return true;
}

}  // namespace kettlebay::testing
