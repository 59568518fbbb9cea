// A station set to fill its screen, on X servers of the screen's own size,
// with a window manager and without: the window covers the screen, the
// board shows more cards than the fixed window's four, and a change of the
// screen's size re-fits it on the same link. And in a Wayland kiosk
// compositor, where every window fills the output.
#include <X11/Xatom.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "eventually.h"
#include "kitchen.h"
#include "printed_lines.h"
#include "test_paths.h"
#include "virtual_screen.h"

namespace kettlebay::testing {
namespace {

bool has_window_manager(X11& x11) {
  const Atom check = XInternAtom(x11.display(), "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(x11.display(), DefaultRootWindow(x11.display()), check, 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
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

// A station whose configuration sets `screen`, with fourteen orders waiting.
class ScreenStation : public Kitchen {
 protected:
  // An X server of the test's own for the display, kept until the display
  // has ended: a screen number given back while a display on it still
  // exits would be taken by the next test's server, whose display would
  // find the number claimed.
  VirtualScreen& virtual_screen(VirtualScreen::Server server, int width, int height) {
    return screen_.emplace(server, width, height);
  }
  void TearDown() override {
    Kitchen::TearDown();
    screen_x11_.reset();
    screen_.reset();
  }
  std::optional<VirtualScreen> screen_;
  // The display on an Xvfb screen of `width` × `height` of its own
  // (start_on_xvfb()), and that screen's connection.
  std::optional<X11> screen_x11_;

  // Starts the display on an Xvfb screen of `width` × `height`; its
  // window, or 0 (the test has failed) when the screen or the window
  // never came. The screen's connection is screen_x11_.
  Window start_on_xvfb(int width, int height) {
    VirtualScreen& screen = virtual_screen(VirtualScreen::Server::kXvfb, width, height);
    EXPECT_FALSE(screen.name().empty()) << screen.log();
    if (screen.name().empty()) return 0;
    screen_x11_.emplace(screen.name().c_str());
    EXPECT_TRUE(screen_x11_->display());
    return screen_x11_->display() ? start_display_on(screen, *screen_x11_) : 0;
  }

  // The station configuration with `settings` (JSON members) added.
  void configure(const std::string& settings) { write_config(server_host_, settings); }

  // `more`: further station settings, each behind a comma.
  void set_up_station(const std::string& screen, const std::string& more = "") {
    configure(R"("Screen": ")" + screen + "\"" + more);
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
    const auto window = x11.wait_for_window("Kettlebay", patience_ms(), display_->pid());
    EXPECT_TRUE(window) << "gave up waiting until the display's window shows\n" << outputs();
    return window.value_or(0);
  }
};

class FilledScreen : public ScreenStation, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    ScreenStation::SetUp();
    set_up_station("fill");
  }

  // Waits until the window covers the screen and the screen shows at least
  // `cards` card headers; says what it saw last when it does not.
  void expect_filled(X11& x11, Window window, int cards) {
    std::string seen;
    EXPECT_TRUE(eventually(
        "until the window covers the screen with " + std::to_string(cards) + " cards or more",
        [&] {
          const auto screen = x11.screen_size();
          const auto size = x11.size(window);
          const auto at = x11.position(window);
          shot_.reset(x11.capture(window));
          const int headers = int(card_headers(shot_.get()).size());
          seen = "screen " + std::to_string(screen.first) + "x" + std::to_string(screen.second) +
                 ", window " + std::to_string(size.first) + "x" + std::to_string(size.second) +
                 " at " + std::to_string(at.first) + "," + std::to_string(at.second) + ", " +
                 std::to_string(headers) + " card headers";
          return size == screen && at == std::make_pair(0, 0) && headers >= cards;
        },
        WaitOptions{}.explaining([&] { return "last seen: " + seen + "\n" + outputs(); })));
  }
};

TEST_P(FilledScreen, CoversTheScreenWithMoreCardsAndRefitsWhenItChanges) {
  const ScreenCase& param = GetParam();
  VirtualScreen& screen = virtual_screen(param.server, 1920, 1080);
  ASSERT_FALSE(screen.name().empty()) << screen.log();
  X11 x11(screen.name().c_str());
  ASSERT_TRUE(x11.display());
  std::unique_ptr<Process> window_manager;
  if (param.window_manager) {
    window_manager = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + screen.name(), "openbox",
                                 "--sm-disable"},
        station_);
    ASSERT_TRUE(eventually(
        "until the window manager runs", [&] { return has_window_manager(x11); },
        WaitOptions{}.explaining([&] { return window_manager->output(); })));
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

// A reload with a new "Zoom" scales the filled page at once: at a smaller
// scale the page holds more columns of narrower cards, on the link it had;
// a "Zoom" that cannot be used keeps the running one.
using ReloadedZoom = FilledScreen;

TEST_F(ReloadedZoom, ScalesTheFilledPageAtOnceAndABadOneKeepsTheRunningScale) {
  const Window window = start_on_xvfb(1920, 1080);
  ASSERT_NE(window, 0u);
  X11& x11 = *screen_x11_;
  expect_filled(x11, window, 6);
  // How wide the first card's header is on the screen: 640 of 1920 at the
  // screen's own scale (three columns), 384 at 0.75 (five).
  const auto first_width = [](cairo_surface_t* s) {
    const auto headers = card_headers(s);
    return headers.empty() ? 0 : headers.front().right - headers.front().left;
  };
  const int before = first_width(shot_.get());
  ASSERT_GT(before, 0);
  configure(R"("Screen": "fill", "Zoom": 0.75)");
  display_->signal(SIGHUP);
  ASSERT_TRUE(window_shows(x11, window, "narrower cards", [&](cairo_surface_t* s) {
    return first_width(s) > 0 && first_width(s) < before * 2 / 3;
  }));
  const int halved = first_width(shot_.get());
  configure(R"("Screen": "fill", "Zoom": "big")");
  display_->signal(SIGHUP);
  ASSERT_TRUE(eventually("until the display says the zoom cannot be used", [&] {
    return display_->output().find("\"Zoom\" is string \"big\"") != std::string::npos;
  }));
  shot_.reset(x11.capture(window));
  EXPECT_EQ(first_width(shot_.get()), halved) << "the running zoom stays";
  EXPECT_EQ(count_of(simulator_->output(), "init, "), 1) << simulator_->output();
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

// Settings the station cannot use are said where an installer looks, the
// journal (the display's standard error), one line each, once; the rest of
// the file applies: a zoom too large for a number still fills the screen.
TEST_F(ScreenStation, EachSettingThatCannotBeUsedIsOneLineAndTheRestApplies) {
  configure(R"("Screen": "fill", "Zoom": 1e309, "AllDay": "sideways", "LateAfterSeconds": 0,)"
            R"( "Keys": {"F1": "fly", "Enter": "serve"})");
  start_simulator(order_line(0, 1, "a", "In Progress"));
  VirtualScreen& screen = virtual_screen(VirtualScreen::Server::kXvfb, 1280, 1024);
  ASSERT_FALSE(screen.name().empty()) << screen.log();
  X11 x11(screen.name().c_str());
  ASSERT_TRUE(x11.display());
  const Window window = start_display_on(screen, x11);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(eventually("until the window covers the screen",
                         [&] { return x11.size(window) == x11.screen_size(); }));
  const char* lines[] = {
      R"("Zoom" is a number too large to hold, not a number from 0.5 to 4; the page's scale follows the screen)",
      R"("AllDay" is string "sideways", not "toggle" or "pinned")",
      R"("LateAfterSeconds" is integer `0`, not a number above 0)",
      R"("Keys": "F1" is string "fly", not an action)",
  };
  // The page says the configuration's faults as it reads it, before its
  // link; it says it is linked once the first frame has come.
  ASSERT_TRUE(eventually("until the display says it is linked", [&] {
    return count_of(simulator_->output(), "init, ") == 1 &&
           count_of(display_->output(), "kettlebay: linked to ") == 1;
  }));
  const std::string said = display_->output();
  for (const char* line : lines)
    EXPECT_EQ(
        count_of(said, std::string("kettlebay: station configuration ../src/config.json: ") + line),
        1)
        << line << "\n"
        << said;
}

// The README's pictures of a filled station, from the simulator's own
// traffic (repeatable by its seed): the board on a landscape screen and on a
// portrait one, the flow board in the clear look at a rush (a scripted one,
// half of its orders late), and the all-day counts
// pinned beside it with a line done on the selected card and the orders
// holding the first counted item marked.
struct TrafficCase {
  const char* name;
  int width, height;
  const char* settings;  // station settings beside "Screen": "fill"
  int cards;             // card headers the board shows at least
  const char* picture;
  const char* scenario = nullptr;  // played in place of the simulator's own traffic
};

void PrintTo(const TrafficCase& traffic, std::ostream* out) { *out << traffic.name; }

class FilledStationTraffic : public ScreenStation,
                             public ::testing::WithParamInterface<TrafficCase> {};

constexpr Pixel kHoldingOrange{255, 165, 0}, kDoneGrey{0x99, 0x99, 0x99},
    kLateOrange{0xE6, 0x9F, 0x00}, kFlagYellow{255, 230, 0}, kSelectedBlue{0x00, 0x72, 0xB2};

TEST_P(FilledStationTraffic, ShowsTheSimulatorsTraffic) {
  const TrafficCase& param = GetParam();
  const int width = param.width, height = param.height;
  configure(std::string(R"("Screen": "fill")") + param.settings);
  if (param.scenario != nullptr) {
    start_simulator_with({"--scenario", param.scenario});
  } else {
    start_simulator_with({"--rate", "30", "--seed", "5"});
  }
  // In the clear look, late tickets are orange top and bottom.
  const bool clear = std::string(param.settings).find("clear") != std::string::npos;
  VirtualScreen& screen = virtual_screen(VirtualScreen::Server::kXvfb, width, height);
  ASSERT_FALSE(screen.name().empty()) << screen.log();
  X11 x11(screen.name().c_str());
  ASSERT_TRUE(x11.display());
  const Window window = start_display_on(screen, x11);
  ASSERT_NE(window, 0u);
  const auto shows = [&](const std::string& what,
                         const std::function<bool(cairo_surface_t*)>& check,
                         const WaitOptions& options = {}) {
    return window_shows(x11, window, what, check, options);
  };

  // A full board, and more orders in the pending box at the bottom right.
  // The simulator's traffic fills the board in about a minute.
  ASSERT_TRUE(shows(
      "a full board with orders pending",
      [&](cairo_surface_t* s) {
        return int(card_headers(s).size()) >= param.cards &&
               count_pixels(s, kPendingYellow, width * 3 / 4, height * 7 / 8, width, height) >
                   500 &&
               (!clear || count_pixels(s, kLateOrange, 0, 0, width, height) > 20000);
      },
      WaitOptions{}.takes(60000).explaining([&] {
        return std::to_string(card_headers(shot_.get()).size()) + " card headers\n" + outputs();
      })));

  if (std::string(param.settings).find("pinned") != std::string::npos) {
    // A tap on the first item line of the selected card (the first) marks
    // it done: its black letters turn grey.
    const CardHeader first = card_headers(shot_.get()).front();
    const int line_top = first.bottom + 20, line_bottom = first.bottom + 48;
    const auto line_in = [&](cairo_surface_t* s, Pixel colour) {
      return count_pixels(s, colour, first.left, line_top, first.left + 300, line_bottom);
    };
    ASSERT_GT(line_in(shot_.get(), kBlack), 100);
    x11.click(window, first.left + 60, first.bottom + 34);
    EXPECT_TRUE(shows("the first line done", [&](cairo_surface_t* s) {
      return line_in(s, kBlack) == 0 && line_in(s, kDoneGrey) > 50;
    }));

    // The pinned counts: a white panel at the right, its heading ruled off.
    // A tap on the first item row marks the cards holding it.
    const int column = width - 40;
    int y = 0;
    while (y < height / 2 && pixel_at(shot_.get(), column, y) != kWhite) ++y;
    while (y < height / 2 && pixel_at(shot_.get(), column, y) == kWhite) ++y;
    const int rule = y;
    ASSERT_LT(rule, height / 4) << "no pinned counts";
    int panel_left = column;
    while (panel_left > 0 && pixel_at(shot_.get(), panel_left - 1, rule + 4) == kWhite)
      --panel_left;
    x11.click(window, panel_left + 60, rule + 26);
    EXPECT_TRUE(shows("the cards holding the item marked", [&](cairo_surface_t* s) {
      return count_pixels(s, kHoldingOrange, 0, 0, panel_left, height) > 2000;
    }));
  }
  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(),
                             (std::string(KETTLEBAY_SCREENSHOT_DIR "/") + param.picture).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FilledStationTraffic,
    ::testing::Values(TrafficCase{"Landscape", 1920, 1080, "", 6, "board-1920x1080.png"},
                      TrafficCase{"Portrait", 1080, 1920, "", 9, "board-portrait.png"},
                      TrafficCase{"Flow", 1920, 1080, R"(, "Layout": "flow")", 10,
                                  "board-flow-1920x1080.png"},
                      // Its first card's first line taken done: the first order's, not a
                      // rush's put first, and not one pacing marked to make later.
                      TrafficCase{"AllDayPinned", 1920, 1080,
                                  R"(, "AllDay": "pinned", "Pacing": false, "RushFirst": false)", 3,
                                  "all-day.png"},
                      TrafficCase{"ClearRush", 1920, 1080, R"(, "Layout": "flow", "Look": "clear")",
                                  0, "board-clear-1920x1080.png", KETTLEBAY_RUSH_SCENARIO}),
    [](const auto& info) { return std::string(info.param.name); });

// The installed station (its configuration as packaged) on a filled
// 1920x1080 at a rush of big tickets: a pizza of forty toppings, the
// 38th an allergy, and tickets of twenty lines. The flagged topping is in
// view (its line goes on into the next column); Next turns the page to a
// ticket cut at the foot of the first. The README's pictures.
// The packaged configuration's station settings (all but the server's and
// the station's own), as JSON members.
std::string installed_settings() {
  std::ifstream file(KETTLEBAY_HOST_DIR "/../packaging/config.json");
  nlohmann::json installed = nlohmann::json::parse(file);
  std::string settings;
  for (const auto& [name, value] : installed.items()) {
    if (name.rfind("Server", 0) != 0 && name != "KVSNum") {
      settings += (settings.empty() ? "\"" : ", \"") + name + "\": " + value.dump();
    }
  }
  return settings;
}

TEST_F(ScreenStation, TheInstalledStationShowsATallLinesAllergyAndTurnsToTheTicketItCut) {
  configure(installed_settings());
  nlohmann::json toppings = nlohmann::json::array();
  for (int i = 1; i <= 40; ++i)
    toppings.push_back(i == 38 ? "tree nut allergy" : "topping " + std::to_string(i));
  std::string scenario =
      nlohmann::json{
          {"at", 0},
          {"order",
           {{"number", 1},
            {"hash", "pizza"},
            {"status", "Total"},
            {"items",
             {{"Pizza", {{{"modifiers", toppings}}}}, {"Lemonade", {nlohmann::json::object()}}}}}}}
          .dump() +
      "\n";
  for (int n = 2; n <= 12; ++n) {
    nlohmann::json items = nlohmann::json::object();
    for (int line = 0; line < 20; ++line) {
      items["Dish " + std::to_string(line)] = nlohmann::json::array(
          {line % 3 ? nlohmann::json{{"modifiers", {"large"}}} : nlohmann::json::object()});
    }
    scenario +=
        nlohmann::json{
            {"at", 0},
            {"order", {{"number", n}, {"hash", "big" + std::to_string(n)}, {"items", items}}}}
            .dump() +
        "\n";
  }
  start_simulator(scenario);
  const Window window = start_on_xvfb(1920, 1080);
  ASSERT_NE(window, 0u);
  X11& x11 = *screen_x11_;
  // The flagged topping's line, far larger than the two parts' banners.
  const auto flagged_line = [](cairo_surface_t* s) {
    return count_pixels(s, kFlagYellow, 0, 0, 1920, 1080) > 15000;
  };
  ASSERT_TRUE(window_shows(x11, window, "the flagged topping in view", flagged_line));
  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/tall-flagged-line.png");
  // Next along the first page, until the selection is on the ticket cut at
  // its foot, which starts the next page: the pizza leaves the screen. The
  // selection's blue (its ring, or its tag) moves at every press.
  const auto selection_at = [&](cairo_surface_t* s) {
    for (int y = 0; y < 1080; y += 2)
      for (int x = 0; x < 1920; x += 2)
        if (pixel_at(s, x, y) == kSelectedBlue) return std::pair{x, y};
    return std::pair{-1, -1};
  };
  bool turned = false;
  for (int press = 0; press < 8 && !turned; ++press) {
    const auto before = selection_at(shot_.get());
    x11.press_chord(window, {"Right"});
    ASSERT_TRUE(window_shows(x11, window, "the selection moved by Next",
                             [&](cairo_surface_t* s) { return selection_at(s) != before; }));
    turned = count_pixels(shot_.get(), kFlagYellow, 0, 0, 1920, 1080) == 0;
  }
  EXPECT_TRUE(turned) << "Next never turned the page";
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/flow-page-turned.png");
}

constexpr Pixel kRushVermillion{0xD5, 0x5E, 0x00}, kWarnSky{0x56, 0xB4, 0xE9},
    kTakeoutGreen{0x00, 0x9E, 0x73}, kDeliveryPurple{0xCC, 0x79, 0xA7};

// A filled 1920x1080 flow board in the clear look with the simulator's
// orders of each kind: the rush first, each kind with its colour, and the
// orders past the warning time warned (late only after a quarter of an
// hour, so that the two stay warned however long the display takes to
// start). The README's picture.
TEST_F(ScreenStation, EachKindOfOrderTheRushFirstAndTheWarnedOnes) {
  configure(R"("Screen": "fill", "Layout": "flow", "Look": "clear", "LateAfterSeconds": 900,
               "WarnAfterSeconds": 60)");
  start_simulator_with({"--scenario", KETTLEBAY_KINDS_SCENARIO});
  const Window window = start_on_xvfb(1920, 1080);
  ASSERT_NE(window, 0u);
  const auto in = [](cairo_surface_t* s, Pixel colour, int x0, int x1) {
    return count_pixels(s, colour, x0, 0, x1, 1080);
  };
  // The rush's word on the first ticket, at the board's left; the takeout
  // and delivery chips; the delivery order, 75 s old, warned, and the
  // takeout one too once it is past 60 s: each warned footer is about
  // 6,300 pixels of sky blue.
  ASSERT_TRUE(window_shows(
      *screen_x11_, window, "the kinds, the rush first and two warned",
      [&](cairo_surface_t* s) {
        return in(s, kRushVermillion, 0, 480) > 300 && in(s, kRushVermillion, 480, 1920) == 0 &&
               in(s, kTakeoutGreen, 0, 1920) > 600 && in(s, kDeliveryPurple, 0, 1920) > 300 &&
               in(s, kWarnSky, 0, 1920) > 10000;
      },
      WaitOptions{}.takes(10000).explaining([&] {
        cairo_surface_t* s = shot_.get();
        return "rush " + std::to_string(in(s, kRushVermillion, 0, 480)) + " and " +
               std::to_string(in(s, kRushVermillion, 480, 1920)) + ", takeout " +
               std::to_string(in(s, kTakeoutGreen, 0, 1920)) + ", delivery " +
               std::to_string(in(s, kDeliveryPurple, 0, 1920)) + ", warned " +
               std::to_string(in(s, kWarnSky, 0, 1920)) + " pixels";
      })));
  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/kinds-rush-warned.png");
}

// The kiosk compositor cage, headless, refuses to run as root: the display
// runs in it as a user the test makes, and the test reads the output with
// grim. Its headless output is 1280x720 and cannot be given another mode;
// turned a quarter (-r) it is a portrait one. Unturned, it shows a full-screen
// window by handing the window's own picture to the output, which a headless
// output leaves unread: a landscape output is turned half round (-r -r), so
// that the compositor draws it and grim sees it.
struct KioskCase {
  const char* name;
  const char* screen;
  int turns;                  // quarter turns of the output
  const char* said;           // what the display says of its size on standard error
  int cards;                  // card headers the output shows at least
  const char* settings = "";  // further station settings, each behind a comma
};

void PrintTo(const KioskCase& kiosk, std::ostream* out) { *out << kiosk.name; }

class KioskCompositor : public ScreenStation, public ::testing::WithParamInterface<KioskCase> {
 protected:
  // A user of this test run's own: runs side by side never remove each
  // other's.
  const std::string kiosk_user_ = "kettlebay-kiosk-" + std::to_string(getpid());

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "not root: cannot make a user for the kiosk compositor";
    ScreenStation::SetUp();
    ASSERT_EQ(std::system(("id -u " + kiosk_user_ +
                           " >/dev/null 2>&1 || useradd "
                           "--system --no-create-home --shell /usr/sbin/nologin " +
                           kiosk_user_)
                              .c_str()),
              0);
    remove_dead_x_sockets();
    set_up_station(GetParam().screen, GetParam().settings);
    std::filesystem::create_directories(station_ + "/kiosk-runtime");
    std::filesystem::permissions(station_ + "/kiosk-runtime", std::filesystem::perms::owner_all);
    ASSERT_EQ(std::system(("chown -R " + kiosk_user_ + " " + station_).c_str()), 0);
  }
  void TearDown() override {
    if (geteuid() != 0) return;
    ScreenStation::TearDown();
    remove_x_displays_of(kiosk_user_);
    std::system(("userdel " + kiosk_user_ + " >/dev/null 2>&1").c_str());
  }

  // The compositor's X server for X clients, killed with it, leaves its
  // display's lock and socket behind; left there, after a few dozen runs no
  // display number is free and the compositor cannot start. Only the files
  // of the test's own user go.
  static void remove_x_displays_of(const std::string& user) {
    const passwd* entry = getpwnam(user.c_str());
    if (!entry) return;
    const uid_t uid = entry->pw_uid;
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const char* folder : {"/tmp", "/tmp/.X11-unix"}) {
      for (const auto& file : fs::directory_iterator(folder, ignored)) {
        const std::string name = file.path().filename();
        struct stat info {};
        if (name.rfind(".X", 0) != 0 && name.rfind("X", 0) != 0) continue;
        if (lstat(file.path().c_str(), &info) == 0 && info.st_uid == uid)
          fs::remove(file.path(), ignored);
      }
    }
  }

  // An X server killed outright leaves its socket behind, which the
  // compositor's X server counts as a display in use: sockets nothing
  // listens on any more go (a server that lives answers, whoever runs it).
  static void remove_dead_x_sockets() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const auto& file : fs::directory_iterator("/tmp/.X11-unix", ignored)) {
      const std::string path = file.path();
      if (path.size() >= sizeof(sockaddr_un::sun_path) || !file.is_socket(ignored)) continue;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool refused =
          connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
          errno == ECONNREFUSED;
      close(fd);
      if (refused) fs::remove(path, ignored);
    }
  }

  // `command` as the kiosk's user, in its session's environment.
  std::vector<std::string> as_kiosk_user(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"/usr/sbin/runuser",
                                     "-u",
                                     kiosk_user_,
                                     "--",
                                     "/usr/bin/env",
                                     "HOME=" + station_,
                                     "XDG_RUNTIME_DIR=" + station_ + "/kiosk-runtime",
                                     "XDG_STATE_HOME=" + station_ + "/state",
                                     "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                     "WAYLAND_DISPLAY=wayland-0",
                                     "WLR_BACKENDS=headless",
                                     "WLR_RENDERER=pixman",
                                     "WLR_LIBINPUT_NO_DEVICES=1"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
  }
};

TEST_P(KioskCompositor, RunsTheBoardInTheKiosksOutput) {
  const KioskCase& kiosk = GetParam();
  std::vector<std::string> cage = {"/usr/bin/cage"};
  for (int turn = 0; turn < kiosk.turns; ++turn) cage.push_back("-r");
  cage.insert(cage.end(), {"--", "/usr/bin/env", "-u", "WAYLAND_DISPLAY", "GDK_BACKEND=wayland",
                           KETTLEBAY_EXECUTABLE});
  display_ = std::make_unique<Process>(as_kiosk_user(cage), station_ + "/host");
  ASSERT_TRUE(eventually("until the display runs in the kiosk and has its snapshot", [&] {
    return display_->output().find(kiosk.said) != std::string::npos &&
           count_of(simulator_->output(), "init, ") == 1;
  }));

  const std::string shot_file = station_ + "/output.png";
  std::string seen;
  EXPECT_TRUE(eventually(
      "until the kiosk's output shows the board",
      [&] {
        Process grim(as_kiosk_user({"/usr/bin/grim", shot_file}), station_);
        if (grim.wait_exit(patience_ms()) != 0) return false;
        shot_ = adopt_screenshot(cairo_image_surface_create_from_png(shot_file.c_str()));
        if (cairo_surface_status(shot_.get()) != CAIRO_STATUS_SUCCESS) return false;
        const int headers = int(card_headers(shot_.get()).size());
        seen = std::to_string(headers) + " card headers on " +
               std::to_string(cairo_image_surface_get_width(shot_.get())) + "x" +
               std::to_string(cairo_image_surface_get_height(shot_.get()));
        return headers >= kiosk.cards;
      },
      WaitOptions{}.explaining([&] { return "last seen: " + seen + "\n" + outputs(); })));
}

INSTANTIATE_TEST_SUITE_P(
    Cage, KioskCompositor,
    ::testing::Values(
        KioskCase{"Filled", "fill", 2, "the board fills 1280x720 at scale 0.9375", 6},
        KioskCase{"FilledPortrait", "fill", 1, "the board fills 720x1280 at scale 0.703125", 8},
        // Fourteen short tickets in the flow board's four columns.
        KioskCase{"FilledFlow", "fill", 2, "the board fills 1280x720 at scale 0.9375", 12,
                  R"(, "Layout": "flow")"},
        // The fixed window does not fit a 720-pixel output: the display says
        // so, and shows the board in what it got.
        KioskCase{"FixedWindow", "window", 2, "the window system gave the window", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kettlebay::testing
