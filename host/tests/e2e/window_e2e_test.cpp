// The built display as a user meets it: its window, its keys, its exit status.
// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "eventually.h"
#include "process.h"
#include "screen.h"
#include "test_paths.h"
#include "x11_window.h"

namespace kettlebay::testing {
namespace {

const std::string kExecutable = KETTLEBAY_EXECUTABLE;
// The display runs from the host folder, beside the page folder.
const std::string kHostDir = KETTLEBAY_HOST_DIR;

class DisplayWindow : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(x11_.display()) << "no X display";
    ASSERT_TRUE(x11_.clear_screen_of("Kettlebay", patience_ms()))
        << "the last test's display is still there";
  }

  void start(const std::string& host_dir = kHostDir) {
    display_ = std::make_unique<Process>(std::vector<std::string>{kExecutable}, host_dir);
    const auto found = x11_.wait_for_window("Kettlebay", patience_ms(), display_->pid());
    ASSERT_TRUE(found) << "no window appeared; stderr:\n" << display_->output();
    window_ = *found;
  }

  X11 x11_;
  std::unique_ptr<Process> display_;
  Window window_ = 0;
};

TEST_F(DisplayWindow, HasItsTitleFixedSizeAndNoCloseControl) {
  start();
  // The document's own title never reaches the window.
  EXPECT_EQ(x11_.name(window_), "Kettlebay");
  EXPECT_EQ(x11_.size(window_), std::make_pair(1024, 768));

  // The user cannot resize it: minimum and maximum are both the content size.
  const XSizeHints hints = x11_.normal_hints(window_);
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(std::make_pair(hints.min_width, hints.min_height), std::make_pair(1024, 768));
  EXPECT_EQ(std::make_pair(hints.max_width, hints.max_height), std::make_pair(1024, 768));

  // The frame may move the window but offers no close, resize, minimize or
  // maximize control; decorations stay the window manager's default.
  const std::vector<long> motif = x11_.motif_hints(window_);
  ASSERT_GE(motif.size(), 3u);
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncMove = 4;
  EXPECT_TRUE(motif[0] & kFunctions);
  EXPECT_EQ(motif[1], kFuncMove);
  EXPECT_FALSE(motif[0] & kDecorations);

  // Its icon follows once the window is up.
  EXPECT_TRUE(eventually("until the window has its icon", [&] { return x11_.has_icon(window_); }));
}

TEST_F(DisplayWindow, EndsWithStatusZeroWhenClosedOrStopped) {
  struct Case {
    const char* how;
    std::function<void(DisplayWindow&)> stop;
  };
  const Case cases[] = {
      {"close request", [](DisplayWindow& t) { t.x11_.request_close(t.window_); }},
      {"SIGTERM", [](DisplayWindow& t) { t.display_->signal(SIGTERM); }},
      {"SIGINT", [](DisplayWindow& t) { t.display_->signal(SIGINT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    start();
    c.stop(*this);
    EXPECT_EQ(display_->wait_exit(patience_ms()), std::optional<int>(0));
    EXPECT_EQ(display_->output().find("error"), std::string::npos) << display_->output();
    // Nothing of GLib's own on the way out (a handler disconnected twice).
    EXPECT_EQ(display_->output().find("GLib-GObject-WARNING"), std::string::npos)
        << display_->output();
    EXPECT_EQ(display_->output().find("CRITICAL"), std::string::npos) << display_->output();
  }
}

TEST(DisplayStart, EndsWithStatus101AndAMessageWithoutADisplay) {
  Process display({kExecutable}, kHostDir, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(display.wait_exit(patience_ms()), std::optional<int>(101));
  EXPECT_NE(display.output().find("kettlebay: the display ends: "), std::string::npos)
      << display.output();
}

// A station folder of the test's own, its configuration `config`; the
// display runs from its host folder.
class StationFolder {
 public:
  explicit StationFolder(const std::string& config) {
    char dir[] = "/tmp/kettlebay-station-XXXXXX";
    if (mkdtemp(dir)) path_ = dir;
    std::filesystem::create_directories(path_ + "/host");
    std::filesystem::create_directories(path_ + "/src");
    std::ofstream(path_ + "/src/config.json") << config;
  }
  ~StationFolder() { std::filesystem::remove_all(path_); }
  std::string host() const { return path_ + "/host"; }

 private:
  std::string path_;
};

// A station's configuration as installed: no developer tools.
constexpr const char* kInstalledConfig =
    R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": "1"})";

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The body of GET `path` from 127.0.0.1:`port`, or "" when nothing answers.
std::string http_get(int port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
    }
  }
  close(fd);
  return reply;
}

// The repository's station configuration, a developer's, asks for the tools.
TEST_F(DisplayWindow, CtrlShiftITogglesTheInspectorInItsOwnWindow) {
  start();
  x11_.press_chord(window_, {"Control_L", "Shift_L", "i"});
  EXPECT_TRUE(eventually("until the inspector opens",
                         [&] { return !x11_.windows_named("Web Inspector").empty(); }));
  EXPECT_EQ(x11_.size(window_), std::make_pair(1024, 768));

  x11_.press_chord(window_, {"Control_L", "Shift_L", "i"});
  EXPECT_TRUE(eventually("until the inspector closes",
                         [&] { return x11_.windows_named("Web Inspector").empty(); }));
  EXPECT_EQ(x11_.size(window_), std::make_pair(1024, 768));
}

TEST_F(DisplayWindow, CtrlShiftIOpensNothingOnAnInstalledStation) {
  const StationFolder station(kInstalledConfig);
  start(station.host());
  // The page is up once its status light shows.
  constexpr int kFooterTop = 738;
  ASSERT_TRUE(eventually("until the page's status light shows", [&] {
    Screenshot shot = adopt_screenshot(x11_.capture(window_));
    return count_pixels(shot.get(), kRed, 150, kFooterTop, 1024, 768) > 50;
  }));
  x11_.press_chord(window_, {"Control_L", "Shift_L", "i"});
  // No event of the display's comes after an inspector's window would: the
  // test watches for one for a while (here, where one opens, it takes about
  // a second).
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_TRUE(x11_.windows_named("Web Inspector").empty()) << "an inspector opened";
}

TEST_F(DisplayWindow, TheEnginesRemoteInspectorServesThePageWhenItsVariableIsSet) {
  const StationFolder station(kInstalledConfig);
  const int port = free_port();
  // Set for the display, which inherits it, and for this test only.
  setenv("WEBKIT_INSPECTOR_HTTP_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
  start(station.host());
  unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  EXPECT_TRUE(eventually("until the remote inspector lists the page", [&] {
    return http_get(port, "/").find("kettlebay://app/index.html") != std::string::npos;
  }));
}

TEST_F(DisplayWindow, ShowsTheEmptySkeleton) {
  start();
  // The status light's red marks the page's first complete paint.
  constexpr int kFooterTop = 738;
  Screenshot shot = adopt_screenshot(nullptr);
  ASSERT_TRUE(eventually("until the footer's status light shows", [&] {
    shot.reset(x11_.capture(window_));
    return count_pixels(shot.get(), kRed, 150, kFooterTop, 1024, 768) > 50;
  }));

  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot.get(), KETTLEBAY_SCREENSHOT_DIR "/empty-board.png");

  // The board is black.
  for (auto [x, y] : {std::pair{20, 20}, {300, 300}, {1000, 100}, {512, 600}})
    EXPECT_EQ(pixel_at(shot.get(), x, y), kBlack) << x << "," << y;

  // The three grey buttons stand centred in the bar above the footer.
  const std::vector<Button> buttons = bar_buttons(shot.get());
  ASSERT_EQ(buttons.size(), 3u) << "not the three buttons in the bar";
  EXPECT_NEAR((buttons.front().left + buttons.back().right) / 2.0, 512.0, 2.0);

  // The footer line is centred (the clock box at the left and the served
  // list's and all-day controls at the right aside: the strip looked at is
  // centred too).
  int first = -1, last = -1;
  for (int y = kFooterTop; y < 768; ++y) {
    for (int x = 180; x < 1024 - 180; ++x) {
      if (!(pixel_at(shot.get(), x, y) == kBlack)) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
  }
  EXPECT_NEAR((first + last) / 2.0, 512.0, 3.0);
}

}  // namespace
}  // namespace kettlebay::testing
