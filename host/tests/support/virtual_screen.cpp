#include "virtual_screen.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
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
    // The number is a line of its own. The server's messages share the
    // output and can come first: one that finds a lower number taken says so.
    std::istringstream lines(server_->output());
    std::string line;
    while (std::getline(lines, line) && !lines.eof()) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        name_ = ":" + line;
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

VirtualScreen::~VirtualScreen() {
  server_->signal(SIGTERM);
  server_->wait_exit(5000);
}

bool VirtualScreen::change_size(int width, int height) {
  if (kind_ != Server::kXephyr) return false;
  // Its title names the first display number it tried, not always the one it
  // took; the test's display holds no other Xephyr.
  X11 outer;
  const auto window = outer.wait_for_window("Xephyr on ", 5000);
  if (!window) return false;
  outer.resize(*window, width, height);
  return true;
}

std::unique_ptr<VirtualScreen> run_on_own_screen(int width, int height) {
  auto screen = std::make_unique<VirtualScreen>(VirtualScreen::Server::kXvfb, width, height);
  if (screen->name().empty()) return nullptr;
  setenv("DISPLAY", screen->name().c_str(), 1);
  return screen;
}

}  // namespace kettlebay::testing
