/*
 * Watches and drives windows, including those of other processes, over an X connection of its own.
 * windows_named walks the window tree and gives the ids that the other methods take. A window may
 * vanish between two calls, so X errors are ignored and a lookup then gives an empty or zero
 * result. Xlib queues requests, which is why the methods that change something end by syncing or
 * flushing them.
 */
#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kettlebay::testing {

// Retries 40 times at 50 ms, about two seconds. If that fails display_ stays null, and the other
// methods need it open. The error handler is process-wide and replaces Xlib's default, which would
// end the process.
X11::X11(const char* name) : display_(XOpenDisplay(name)) {
  // A display that just saw a client killed may refuse a connection for a
  // moment; try again briefly before giving up.
  for (int attempt = 0; !display_ && attempt < 40; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display_ = XOpenDisplay(name);
  }
  // Windows of other processes vanish at any moment; asking about one that
  // just went is not an error for these tests.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

X11::~X11() {
  if (display_) XCloseDisplay(display_);
}

bool X11::clear_screen_of(const std::string& prefix, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!windows_named(prefix).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const Window root = DefaultRootWindow(display_);
  // Setting the background changes nothing on the screen by itself: the clear paints it, and the
  // sync makes sure a later capture sees it.
  XSetWindowBackground(display_, root, BlackPixel(display_, DefaultScreen(display_)));
  XClearWindow(display_, root);
  XSync(display_, False);
  return true;
}

std::string X11::name(Window window) {
  char* text = nullptr;
  std::string result;
  if (XFetchName(display_, window, &text) && text) result = text;
  if (text) XFree(text);
  return result;
}

pid_t X11::owner(Window window) {
  const Atom atom = XInternAtom(display_, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  // Xlib hands over 32-bit items as an array of long, even where long has 64 bits, hence the cast.
  // A window without the property gives 0.
  if (XGetWindowProperty(display_, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<const long*>(data));
  if (data) XFree(data);
  return pid;
}

// A `group` above 0 keeps only windows whose owner is in that process group. The pid() of a
// Process can serve, since its child makes itself the leader of a group. Siblings come in stacking
// order, lowest first.
std::vector<Window> X11::windows_named(const std::string& prefix, pid_t group) {
  std::vector<Window> found;
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count))
    return found;
  // A window manager puts each top-level window in a frame of its own,
  // which may itself sit in a frame: two levels cover the managers tried.
  for (unsigned i = 0; i < count; ++i) find_named(children[i], prefix, group, 2, &found);
  if (children) XFree(children);
  return found;
}

// Called with depth 2 for the root's children, this tests windows at depths 2, 1 and 0 and goes no
// deeper. A matching title ends the descent, so nothing inside that window is reported.
void X11::find_named(Window window, const std::string& prefix, pid_t group, int depth,
                     std::vector<Window>* found) {
  XWindowAttributes attributes;
  // IsViewable means that the window and all its ancestors are mapped, so a hidden window is
  // passed over along with its children.
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return;
  if (name(window).rfind(prefix, 0) == 0) {
    if (group > 0) {
      // getpgid gives -1 for a process that has ended, which matches no group.
      const pid_t pid = owner(window);
      if (pid <= 0 || getpgid(pid) != group) return;
    }
    found->push_back(window);
    return;
  }
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (depth == 0 || !XQueryTree(display_, window, &root_return, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) find_named(children[i], prefix, group, depth - 1, found);
  if (children) XFree(children);
}

// The search comes before the first look at the clock, so a timeout of 0 still searches once.
std::optional<Window> X11::wait_for_window(const std::string& prefix, int timeout_ms, pid_t group) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    const auto found = windows_named(prefix, group);
    if (!found.empty()) return found.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::pair<int, int> X11::size(Window window) {
  // Zeroed first, so a window that has vanished reads as 0 × 0.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

std::pair<int, int> X11::position(Window window) {
  int x = 0, y = 0;
  Window child;
  // The x and y in a window's attributes count from its parent, which may be a window manager's
  // frame; translating the origin gives the place on the screen.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y};
}

std::pair<int, int> X11::screen_size() { return size(DefaultRootWindow(display_)); }

void X11::resize(Window window, int width, int height) {
  XResizeWindow(display_, window, width, height);
  // The server has handled the request once this returns, but the program may still be redrawing
  // for the new size.
  XSync(display_, False);
}

XSizeHints X11::normal_hints(Window window) {
  XSizeHints hints{};
  long supplied = 0;
  // Callers should look at `flags` before using a field: without the property they are all zero.
  XGetWMNormalHints(display_, window, &hints, &supplied);
  return hints;
}

// Looks only for a pixmap icon in WM_HINTS; one given by _NET_WM_ICON alone reads as false.
bool X11::has_icon(Window window) {
  XWMHints* hints = XGetWMHints(display_, window);
  const bool icon = hints && (hints->flags & IconPixmapHint);
  if (hints) XFree(hints);
  return icon;
}

std::vector<long> X11::motif_hints(Window window) {
  const Atom atom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<long> fields;
  // Asks for up to five 32-bit items of any type. A window without the property reports format 0
  // and so gives an empty vector.
  if (XGetWindowProperty(display_, window, atom, 0, 5, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);
    fields.assign(values, values + count);
  }
  if (data) XFree(data);
  return fields;
}

// Asks the program to close the window, as a window manager's close button does. The program
// decides what follows, so the window may still be there when this returns.
void X11::request_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void X11::focus(Window window) {
  XWarpPointer(display_, None, window, 0, 0, 0, 0, 200, 200);
  // The server refuses the focus to a window that is not viewable, and the error handler ignores
  // that. The pause after it gives the program time to take in the change before keys arrive.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Real input through the XTest extension: GTK ignores synthetic key events.
void X11::press_chord(Window window, const std::vector<std::string>& keys) {
  focus(window);
  std::vector<KeyCode> codes;
  for (const std::string& key : keys)
    codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(key.c_str())));
  // Pressed in order and released in reverse: {"Control_L", "q"} gives Control down, q down, q up,
  // Control up, so the modifier is held around the key. The last argument is a delay; CurrentTime
  // is 0, so there is none.
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it)
    XTestFakeKeyEvent(display_, *it, False, CurrentTime);
  XSync(display_, False);
}

void X11::press_repeatedly(Window window, const std::string& key, int times, int gap_ms) {
  focus(window);
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
  for (int i = 0; i < times; ++i) {
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
  }
}

// XTest moves the pointer in screen coordinates, so the point is translated first. The click goes
// to whichever window is on top there; unlike the key methods, this one sets no focus.
void X11::click(Window window, int x, int y) {
  int root_x = 0, root_y = 0;
  Window child;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &root_x, &root_y,
                        &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

// The caller owns the surface. XGetImage fails for a window that is hidden or partly off the
// screen, and the result is then all black.
cairo_surface_t* X11::capture(Window window) {
  const auto [width, height] = size(window);
  XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (!image) return surface;
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Keeps the low 24 bits as the colour, which pixel_at reads correctly when the visual has 8 bits
  // a channel with red highest. The flush before and mark_dirty after are what cairo requires
  // around direct writes to its memory.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      *reinterpret_cast<uint32_t*>(pixels + y * stride + x * 4) =
          static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  cairo_surface_mark_dirty(surface);
  XDestroyImage(image);
  return surface;
}

}  // namespace kettlebay::testing
