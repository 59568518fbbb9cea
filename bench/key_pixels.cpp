// A cook's key press to the pixels on the screen, measured from outside as
// the X server sees it: the program runs alone on its own X display; each
// press is an XTEST key event, and its time runs until the first damage
// the program's drawing then reports on the screen (XDamage on the root
// window). Presses come a third of a second past the turn of a wall-clock
// second, so that the page's once-a-second tick damages nothing in a
// press's window. A press that changed twice the pixels of the press that
// changed the fewest, or more (the screen read before the press and after
// its window, outside the time measured), drew a page of new cards, a page
// turn, and is counted apart: on the rush board a move of the selection
// changes 1.5 % of the screen and a turn 4-5 % in the classic look, 3.9 and
// 9.7 % in the clear look on the flow board.
//
//   key_pixels NAME WINDOW_PREFIX PRESSES SETTLE_S -- PROGRAM [ARGS...]
//
// Prints NAME_key_to_pixels_{median,p99}_ms and, where presses turned the
// page, NAME_page_turns and NAME_page_turn_to_pixels_{median,max}_ms.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "x11_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long after a press its damage is gathered; the next tick comes later.
constexpr auto kWindow = std::chrono::milliseconds(400);

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// Waits until the wall clock stands `offset_ms` past the turn of a second.
void wait_past_second(int offset_ms) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
  std::this_thread::sleep_for(std::chrono::milliseconds((offset_ms - ms + 1000) % 1000));
}

struct Press {
  double to_pixels_ms = -1;  // -1: nothing drawn within the window
  long damaged = 0;          // the area its damage reported, in pixels (0: none yet)
  double changed = 0;        // the share of the screen's pixels it changed
};

XImage* screen_image(Display* display) {
  XWindowAttributes root;
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  return XGetImage(display, DefaultRootWindow(display), 0, 0, root.width, root.height, AllPlanes,
                   ZPixmap);
}

double changed_share(XImage* before, XImage* after) {
  long changed = 0;
  for (int y = 0; y < before->height; ++y)
    for (int x = 0; x < before->width; ++x)
      if (XGetPixel(before, x, y) != XGetPixel(after, x, y)) ++changed;
  return double(changed) / (long(before->width) * before->height);
}

// Drains the damage events now queued; returns their area.
long drain(Display* display, int damage_event, Clock::time_point* first) {
  long area = 0;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) continue;
    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
    if (first && area == 0) *first = Clock::now();
    area += long(notify.area.width) * notify.area.height;
  }
  return area;
}

Press press_once(Display* display, int damage_event, KeyCode key) {
  wait_past_second(330);
  XImage* before = screen_image(display);
  drain(display, damage_event, nullptr);
  const Clock::time_point pressed = Clock::now();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  Press press;
  Clock::time_point first;
  while (Clock::now() - pressed < kWindow) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
    const bool none_yet = press.damaged == 0;
    press.damaged += drain(display, damage_event, none_yet ? &first : nullptr);
    if (none_yet && press.damaged > 0)
      press.to_pixels_ms = std::chrono::duration<double, std::milli>(first - pressed).count();
  }
  XImage* after = screen_image(display);
  press.changed = changed_share(before, after);
  XDestroyImage(before);
  XDestroyImage(after);
  drain(display, damage_event, nullptr);
  return press;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--") {
    std::fprintf(stderr,
                 "usage: key_pixels NAME WINDOW_PREFIX PRESSES SETTLE_S -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string name = argv[1], prefix = argv[2];
  const int presses = std::atoi(argv[3]), settle_s = std::atoi(argv[4]);
  kettlebay::testing::Process program(std::vector<std::string>(argv + 6, argv + argc), ".");
  kettlebay::testing::X11 x11;
  const auto window = x11.wait_for_window(prefix, 60000);
  if (!window) {
    std::fprintf(stderr, "no window named %s\n", prefix.c_str());
    return 1;
  }
  // The board's snapshot drawn, its sounds and measuring done: a bench's
  // settling time, not a wait for a condition.
  std::this_thread::sleep_for(std::chrono::seconds(settle_s));

  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "no X damage extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XSetInputFocus(display, *window, RevertToParent, CurrentTime);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  const KeyCode right = XKeysymToKeycode(display, XK_Right);
  std::vector<Press> drawn;
  int undrawn = 0;
  for (int i = 0; i < presses; ++i) {
    const Press press = press_once(display, damage_event, right);
    if (press.to_pixels_ms < 0)
      ++undrawn;
    else
      drawn.push_back(press);
  }
  double fewest = 1;
  for (const Press& press : drawn) fewest = std::min(fewest, press.changed);
  std::vector<double> moved, turned;
  for (const Press& press : drawn)
    (press.changed >= 2 * fewest ? turned : moved).push_back(press.to_pixels_ms);
  const char* n = name.c_str();
  std::printf("%s_key_to_pixels_median_ms %.2f\n%s_key_to_pixels_p99_ms %.2f\n", n,
              percentile(moved, 0.5), n, percentile(moved, 0.99));
  if (!turned.empty())
    std::printf(
        "%s_page_turns %zu\n%s_page_turn_to_pixels_median_ms %.2f\n"
        "%s_page_turn_to_pixels_max_ms %.2f\n",
        n, turned.size(), n, percentile(turned, 0.5), n, percentile(turned, 1.0));
  if (undrawn > 0) std::printf("%s_presses_undrawn %d\n", n, undrawn);
  XCloseDisplay(display);
  return 0;
}
