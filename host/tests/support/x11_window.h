// Looks at and drives top-level windows on the X display, as a window manager
// or a user would: their names, sizes and hints, close requests and keys.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kettlebay::testing {

class X11 {
 public:
  // Opens `name`, or $DISPLAY; display() is null when that fails.
  explicit X11(const char* name = nullptr);
  ~X11();
  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;

  Display* display() const { return display_; }

  // Viewable top-level windows whose name starts with `prefix` (inside a
  // window manager's frame too); with a
  // `group`, only those of a process in that process group (by the
  // _NET_WM_PID that the toolkit sets), so that a test never takes another
  // program's window, or one of a display that is going, for its own.
  std::vector<Window> windows_named(const std::string& prefix, pid_t group = 0);
  // Waits up to `timeout_ms` for one such window.
  std::optional<Window> wait_for_window(const std::string& prefix, int timeout_ms, pid_t group = 0);
  // The process that made the window, from its _NET_WM_PID; 0 if not said.
  pid_t owner(Window window);

  // Waits up to `timeout_ms` until no window named `prefix` is left, then
  // paints the bare screen black: the X server keeps a dead window's last
  // picture, and a new window shows what lies under it until it first
  // draws. False if such a window is still there.
  bool clear_screen_of(const std::string& prefix, int timeout_ms);

  std::string name(Window window);
  // Inner size of the window (its content area, without any frame).
  std::pair<int, int> size(Window window);
  // Where the window's content area starts on the screen.
  std::pair<int, int> position(Window window);
  // The size of the screen.
  std::pair<int, int> screen_size();
  // Gives the window another size, as a user dragging its edge does.
  void resize(Window window, int width, int height);
  XSizeHints normal_hints(Window window);
  // Whether the window has given the window manager an icon (WM_HINTS).
  bool has_icon(Window window);
  // The _MOTIF_WM_HINTS fields (flags, functions, decorations, ...), if set.
  std::vector<long> motif_hints(Window window);

  // Asks the window to close, as a window manager's close control does.
  void request_close(Window window);
  // Points at the window, focuses it and types one key chord such as
  // {"Control_L", "Shift_L", "i"}.
  void press_chord(Window window, const std::vector<std::string>& keys);
  // Points at the window, focuses it and types `key` `times` times, one
  // press every `gap_ms`, as a bump bar's key is struck over and over.
  void press_repeatedly(Window window, const std::string& key, int times, int gap_ms);

  // Clicks the first mouse button at (x, y) of the window, as a user does.
  void click(Window window, int x, int y);

  // The window's pixels now, as an RGB image the caller destroys.
  cairo_surface_t* capture(Window window);

 private:
  // Appends the viewable windows named `prefix` at `window` or under it,
  // `depth` levels down at most.
  void find_named(Window window, const std::string& prefix, pid_t group, int depth,
                  std::vector<Window>* found);
  // Points at the window and gives it the keyboard.
  void focus(Window window);

  Display* display_;
};

}  // namespace kettlebay::testing
