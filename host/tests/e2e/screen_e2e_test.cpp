// A station set to fill its screen, on X servers of the screen's own size,
// with a window manager and without: the window covers the screen, the
// board shows more cards than the fixed window's four, and a change of the
// screen's size re-fits it on the same link.
#include <X11/Xatom.h>

#include <fstream>
#include <string>

#include "eventually.h"
#include "kitchen.h"
#include "printed_lines.h"
#include "virtual_screen.h"

namespace kettlebay::testing {
namespace {

// The bar colour of a card's header and footer.
constexpr Pixel kCardBar{0x3b, 0x44, 0x60};

// Card headers on the screen: a bar of the header colour at least 300 px
// wide whose first row has no bar above it, and under which the card's white
// item area starts (a footer has the item area above it instead).
int card_headers(cairo_surface_t* shot) {
  const int width = cairo_image_surface_get_width(shot);
  const int height = cairo_image_surface_get_height(shot);
  int headers = 0;
  for (int y = 1; y < height; ++y) {
    for (int x = 0; x < width;) {
      if (pixel_at(shot, x, y) != kCardBar || pixel_at(shot, x, y - 1) == kCardBar) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && pixel_at(shot, end, y) == kCardBar) ++end;
      if (end - x >= 300) {
        int bottom = y;  // the bar's left edge holds no text
        while (bottom + 1 < height && pixel_at(shot, x + 1, bottom + 1) == kCardBar) ++bottom;
        if (bottom + 1 < height && pixel_at(shot, x + 1, bottom + 1) == kWhite) ++headers;
      }
      x = end;
    }
  }
  return headers;
}

bool has_window_manager(X11& x11) {
  const Atom check = XInternAtom(x11.display(), "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(x11.display(), DefaultRootWindow(x11.display()), check, 0,
                                        1, False, XA_WINDOW, &type, &format, &count, &after,
                                        &data) == Success &&
                     count == 1;
  if (data) XFree(data);
  return found;
}

struct ScreenCase {
  const char* name;
  VirtualScreen::Server server;
  bool window_manager;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class FilledScreen : public Kitchen, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    Kitchen::SetUp();
    std::ofstream(station_ + "/src/config.json")
        << R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": ")" << port_
        << R"(", "Screen": "fill"})";
    std::string scenario;
    for (int i = 0; i < 14; ++i)
      scenario += order_line(0, 101 + i, "fill" + std::to_string(i), "In Progress");
    start_simulator(scenario);
  }

  // Starts the display on `screen`'s display and waits for its window there.
  Window start_display_on(const VirtualScreen& screen, X11& x11) {
    display_ = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + screen.name(), KETTLEBAY_EXECUTABLE},
        station_ + "/host");
    const auto window = x11.wait_for_window("Kettlebay", 20000, display_->pid());
    EXPECT_TRUE(window) << display_->output();
    return window.value_or(0);
  }

  // Waits until the window covers the screen and the screen shows at least
  // `cards` card headers; says what it saw last when it does not.
  void expect_filled(X11& x11, Window window, int cards) {
    std::string seen;
    const bool filled = eventually(
        [&] {
          const auto screen = x11.screen_size();
          const auto size = x11.size(window);
          const auto at = x11.position(window);
          shot_.reset(x11.capture(window));
          const int headers = card_headers(shot_.get());
          seen = "screen " + std::to_string(screen.first) + "x" + std::to_string(screen.second) +
                 ", window " + std::to_string(size.first) + "x" + std::to_string(size.second) +
                 " at " + std::to_string(at.first) + "," + std::to_string(at.second) + ", " +
                 std::to_string(headers) + " card headers";
          return size == screen && at == std::make_pair(0, 0) && headers >= cards;
        },
        20000);
    EXPECT_TRUE(filled) << seen << "\n" << display_->output();
  }
};

TEST_P(FilledScreen, CoversTheScreenWithMoreCardsAndRefitsWhenItChanges) {
  const ScreenCase& param = GetParam();
  VirtualScreen screen(param.server, 1920, 1080);
  ASSERT_FALSE(screen.name().empty()) << screen.log();
  X11 x11(screen.name().c_str());
  ASSERT_TRUE(x11.display());
  std::unique_ptr<Process> window_manager;
  if (param.window_manager) {
    window_manager = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + screen.name(), "openbox",
                                 "--sm-disable"},
        station_);
    ASSERT_TRUE(eventually([&] { return has_window_manager(x11); }, 10000))
        << window_manager->output();
  }

  const Window window = start_display_on(screen, x11);
  ASSERT_NE(window, 0u);
  expect_filled(x11, window, 6);

  if (param.server == VirtualScreen::Server::kXephyr) {
    // The monitor turned to portrait: the same window covers it, with more
    // rows of cards, on the link it had.
    ASSERT_TRUE(screen.change_size(1080, 1920));
    expect_filled(x11, window, 8);
    EXPECT_EQ(count_of(simulator_->output(), "init, "), 1) << simulator_->output();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FilledScreen,
    ::testing::Values(ScreenCase{"Xvfb", VirtualScreen::Server::kXvfb, false},
                      ScreenCase{"XvfbWithOpenbox", VirtualScreen::Server::kXvfb, true},
                      // A window manager takes the monitor's size from the
                      // server's heads, which Xephyr leaves as they were when
                      // its window is resized: the change is tried without one.
                      ScreenCase{"ResizedXephyr", VirtualScreen::Server::kXephyr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kettlebay::testing
