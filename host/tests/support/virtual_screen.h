// An X server of a test's own, for a screen of a size the test's display
// does not have: Xvfb, or Xephyr shown in the test's display, whose screen
// takes the size its window is given there, as a monitor's mode changes.
#pragma once

#include <memory>
#include <string>

#include "process.h"

namespace kettlebay::testing {

class VirtualScreen {
 public:
  enum class Server { kXvfb, kXephyr };

  // Starts the server with one screen of `width` × `height`; name() is empty
  // when it has not started within ten seconds.
  VirtualScreen(Server server, int width, int height);
  // Ends the server as a session ends it, so that it takes its display's
  // socket and lock away: killed outright it leaves them, and programs that
  // look for a free display number (a kiosk compositor's X server) pass over
  // each one left.
  ~VirtualScreen();

  // The display's name, such as ":5".
  const std::string& name() const { return name_; }
  std::string log() const { return server_->output(); }

  // Xephyr only: gives its window, so its screen, another size; false when
  // its window is not found.
  bool change_size(int width, int height);

 private:
  Server kind_;
  std::unique_ptr<Process> server_;
  std::string name_;
};

// Starts an Xvfb of `width` × `height` and makes it this process's display
// ($DISPLAY), so that test programs run side by side never share a screen,
// its focus or its pointer. Null when no server starts.
std::unique_ptr<VirtualScreen> run_on_own_screen(int width, int height);

}  // namespace kettlebay::testing
