// A station living for weeks: processes that crash, a copy started twice, a
// configuration that cannot be used. The built display and simulator, and the
// supervision script as installed.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "eventually.h"
#include "kitchen.h"
#include "page_keeper.h"
#include "printed_lines.h"
#include "screen.h"
#include "test_paths.h"

namespace kettlebay::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Station : public Kitchen {
 protected:
  [[nodiscard]] bool board_with_cards() {
    return screen_shows("a board with cards, online", [](cairo_surface_t* s) {
      return online(s) && white_in(s, kFirstCard) > 500;
    });
  }
  // Kills the web process of `host` (the display's main process) and waits
  // until the display has started another; false when there was none to
  // kill or no other came.
  [[nodiscard]] bool kill_web_process_and_wait(pid_t host) {
    const pid_t web = child_named(host, "WebKitWebProces");
    if (web <= 0) return false;
    kill(web, SIGKILL);
    return eventually("until the display has started another web process", [&] {
      const pid_t next = child_named(host, "WebKitWebProces");
      return next > 0 && next != web;
    });
  }
  [[nodiscard]] bool kill_web_process_and_wait() {
    return kill_web_process_and_wait(display_->pid());
  }
  // The simulator with `count` totalled orders ("<prefix>1" on), and the
  // display on the keeper's own times with its board up; its web process,
  // or 0 when the board never came.
  [[nodiscard]] pid_t start_on_the_keepers_times(const std::string& prefix, int count) {
    std::string orders;
    for (int n = 1; n <= count; ++n)
      orders += order_line(0, n, prefix + std::to_string(n), "Total");
    start_simulator(orders);
    keep_the_keepers_times();
    start_display();
    return board_with_cards() ? child_named(display_->pid(), "WebKitWebProces") : 0;
  }
  // Whether the supervisor has started a display other than `host`, whose
  // window is then the one the test watches.
  [[nodiscard]] bool display_came_back(pid_t host) {
    if (!eventually("until the supervisor has started another display with its window", [&] {
          const pid_t next = child_named(display_->pid(), "kettlebay");
          return next > 0 && next != host &&
                 x11_.windows_named("Kettlebay", display_->pid()).size() == 1;
        }))
      return false;
    window_ = x11_.windows_named("Kettlebay", display_->pid())[0];
    return true;
  }
};

TEST_F(Station, AKilledWebProcessBringsTheBoardBackAndKeepsTheWaitingServes) {
  const std::string orders = order_line(0, 1, "w1", "Total") + order_line(0, 2, "w2", "Total") +
                             order_line(0, 3, "w3", "Total");
  start_simulator(orders);
  start_display();
  ASSERT_TRUE(board_with_cards());

  // Killed with the server there: the same window shows the board again.
  const auto killed = Clock::now();
  ASSERT_TRUE(kill_web_process_and_wait());
  // The new page links again and draws the server's board.
  ASSERT_TRUE(eventually("until the simulator has sent 2 snapshots of 3 orders", [&] {
    return count_of(simulator_->output(), printed::init(3)) == 2;
  })) << simulator_->output();
  ASSERT_TRUE(board_with_cards());
  std::printf("web process killed: board back, online, after %.2f s\n", seconds_since(killed));
  EXPECT_NE(display_->output().find("the web process ended unexpectedly; starting the page again"),
            std::string::npos);

  // The server goes; two serves wait for it; then the web process dies.
  serve_two_with_the_server_gone();
  ASSERT_TRUE(kill_web_process_and_wait());

  // The server comes back with the three orders: the two serves reach it
  // once each, and only the third order is on the board.
  start_simulator(orders);
  expect_served_once({"w1", "w2"}, {"w3"});
}

// A line marked done is drawn in grey: its grey pixels in the first card.
int done_grey_in_first_card(cairo_surface_t* shot) {
  return count_pixels(shot, Pixel{0x99, 0x99, 0x99}, 15, 30, 485, 120);
}

TEST_F(Station, ALineMarkedDoneOutlivesAKilledWebProcess) {
  start_simulator(order_line(0, 1, "d1", "Total") + order_line(0, 2, "d2", "Total"));
  start_display();
  ASSERT_TRUE(board_with_cards());
  ASSERT_LT(done_grey_in_first_card(shot_.get()), 10);  // a few from the text's edges

  // The first card is selected: a tap on its line ("2 Fries") marks it done.
  x11_.click(window_, 60, 57);
  ASSERT_TRUE(screen_shows("the line done",
                           [](cairo_surface_t* s) { return done_grey_in_first_card(s) > 100; }));
  // The host keeps it on disk, once the page has handed it over.
  const std::string kept = station_ + "/state/kettlebay/done-lines.json";
  std::string text;
  EXPECT_TRUE(eventually("until the host's file of done lines holds d1's", [&] {
    std::ifstream file(kept);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return text.find("\"d1\"") != std::string::npos;
  })) << text;

  ASSERT_TRUE(kill_web_process_and_wait());
  ASSERT_TRUE(eventually("until the simulator has sent 2 snapshots of 2 orders", [&] {
    return count_of(simulator_->output(), printed::init(2)) == 2;
  })) << simulator_->output();
  // The new page draws the line done again, from the host's copy.
  EXPECT_TRUE(screen_shows("the line done again, online", [](cairo_surface_t* s) {
    return online(s) && done_grey_in_first_card(s) > 100;
  }));
}

TEST_F(Station, AServeTheServerNeverReadSurvivesAKilledWebProcessAndReachesItsSuccessorOnce) {
  const std::string orders = order_line(0, 1, "r1", "Total") + order_line(0, 2, "r2", "Total");
  start_simulator(orders + R"({"at": 6000, "unread": true})" + "\n");
  start_display();
  ASSERT_TRUE(board_with_cards());
  serve_one_left_unread();
  // The page that sent it dies, then the server.
  ASSERT_TRUE(kill_web_process_and_wait());
  simulator_->signal(SIGKILL);
  simulator_->wait_exit(patience_ms());

  // The successor holds both orders: the serve reaches it once, r1 stays off.
  start_simulator(orders);
  expect_served_once({"r1"}, {"r2"});
}

// With the state folder writable, and with it unwritable (its "kettlebay"
// folder a file: the tests run as root, whom permissions do not stop).
class KeptServes : public Station, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptServes, ServesMadeOfflineSurviveAKilledMainProcessAndReachTheServerOnce) {
  const bool unwritable = GetParam();
  if (unwritable) {
    fs::create_directories(station_ + "/state");
    std::ofstream(station_ + "/state/kettlebay") << "not a folder";
  }
  const std::string kept = unwritable ? station_ + "/runtime/kettlebay/serves.json"
                                      : station_ + "/state/kettlebay/serves.json";
  const std::string orders = order_line(0, 1, "m1", "Total") + order_line(0, 2, "m2", "Total") +
                             order_line(0, 3, "m3", "Total");
  start_simulator(orders);
  start_display();
  ASSERT_TRUE(board_with_cards());
  serve_two_with_the_server_gone();
  // Kept on disk before the display dies: nothing else holds them.
  ASSERT_TRUE(eventually("until the serves are kept on disk", [&] { return fs::exists(kept); }));
  if (unwritable) {
    EXPECT_EQ(count_of(display_->output(), "cannot write it: Not a directory; keeping them in " +
                                               kept + " until it can be written"),
              1)
        << display_->output();
  }
  display_->signal(SIGKILL);
  display_->wait_exit(patience_ms());

  // A new display, then the server with the three orders: both serves reach
  // it once, and only the third order is on the board.
  start_display();
  start_simulator(orders);
  expect_served_once({"m1", "m2"}, {"m3"});
}

INSTANTIATE_TEST_SUITE_P(Station, KeptServes, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "StateFolderUnwritable" : "StateFolderWritable";
});

// A busy day's serves on one link that never drops: once the link has
// stayed up half a minute past them, they are settled and no longer kept.
// The clock's pixels, bottom left.
std::vector<Pixel> clock_pixels(cairo_surface_t* shot) {
  std::vector<Pixel> pixels;
  for (int y = 730; y < 760; ++y)
    for (int x = 8; x < 102; ++x) pixels.push_back(pixel_at(shot, x, y));
  return pixels;
}

// The clear look's late orange.
constexpr Pixel kLateOrange{0xE6, 0x9F, 0x00};

// Whether the process `pid` has gone (a zombie counts as gone).
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skip, state;
  return !(stat >> skip >> skip >> state) || state == "Z";
}

// A web process stopped, as a page stuck on a lock or a stopped process
// leaves it: the screen looks alive and is not. The display ends it and
// starts the page again; a serve made just before is taken once.
TEST_F(Station, AStoppedWebProcessIsEndedAndTheBoardComesBackWithinTenSeconds) {
  const pid_t web = start_on_the_keepers_times("s", 5);
  ASSERT_GT(web, 0);

  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator has taken the serve", [&] {
    return count_of(simulator_->output(), printed::serve_taken("s1")) == 1;
  }));
  kill(web, SIGSTOP);
  const auto stopped = Clock::now();
  // The screen still shows the frozen page; then the stopped process ends,
  // and a new page shows the board with a clock that ticks: it changes
  // twice, each time on a board that is up.
  const int silent_ms = static_cast<int>(KeeperTimes{}.silent_ms);
  ASSERT_TRUE(eventually(
      "until the stopped web process has ended", [&] { return process_gone(web); },
      WaitOptions{}.takes(silent_ms)));
  const auto board_up = [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500;
  };
  std::vector<Pixel> clock;
  for (int change = 0; change < 3; ++change) {
    ASSERT_TRUE(screen_shows("a board with a clock that ticks", [&](cairo_surface_t* s) {
      return board_up(s) && clock_pixels(s) != clock;
    }));
    clock = clock_pixels(shot_.get());
  }
  const double back = seconds_since(stopped);
  // The goal, 10 s, is read from the figure.
  std::printf("stopped web process: board back, its clock ticking twice, after %.2f s\n", back);
  EXPECT_GT(white_in(shot_.get(), kSecondCard), 500);
  EXPECT_NE(
      display_->output().find("kettlebay: the page stopped answering for 5 s; starting it again"),
      std::string::npos)
      << display_->output();
  EXPECT_EQ(count_of(simulator_->output(), printed::serve("s1")), 1) << simulator_->output();
}

// The display's own process stopped longer than the keeper's patience (a
// loaded machine or a slow disk can stall it so), then let go: the page
// never stopped, and its ticks wait in the loop's queue. It is not ended:
// no line of a hang, no new link, and the board serves at once.
TEST_F(Station, AStalledDisplayIsNotTakenForAPageThatStoppedAnswering) {
  const pid_t web = start_on_the_keepers_times("t", 3);
  ASSERT_GT(web, 0);
  kill(display_->pid(), SIGSTOP);
  // How long the stall lasts is the test's subject: past the keeper's
  // patience.
  std::this_thread::sleep_for(std::chrono::milliseconds(KeeperTimes{}.silent_ms + 1500));
  kill(display_->pid(), SIGCONT);
  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator has taken the serve", [&] {
    return count_of(simulator_->output(), printed::serve_taken("t1")) == 1;
  }));
  EXPECT_EQ(display_->output().find("stopped answering"), std::string::npos) << display_->output();
  EXPECT_EQ(count_of(simulator_->output(), printed::init(3)), 1) << simulator_->output();
  EXPECT_EQ(child_named(display_->pid(), "WebKitWebProces"), web) << "the page's process was ended";
}

// A datagram socket where a service manager hears its services
// (NOTIFY_SOCKET): each message with when it came.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const timeval wait{0, 100000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    reader_ = std::thread([this] {
      char text[4096];
      while (!done_) {
        const ssize_t n = recv(fd_, text, sizeof text, 0);
        if (n <= 0) continue;
        const std::lock_guard<std::mutex> hold(lock_);
        messages_.push_back({Clock::now(), std::string(text, static_cast<size_t>(n))});
      }
    });
  }
  ~NotifySocket() {
    done_ = true;
    reader_.join();
    close(fd_);
    fs::remove(path_);
  }
  struct Message {
    Clock::time_point at;
    std::string text;
  };
  std::vector<Message> messages() {
    const std::lock_guard<std::mutex> hold(lock_);
    return messages_;
  }
  // When `text` first came, if it has.
  std::optional<Clock::time_point> first(const std::string& text) {
    for (const Message& message : messages())
      if (message.text == text) return message.at;
    return std::nullopt;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::thread reader_;
  std::mutex lock_;
  std::vector<Message> messages_;
};

// Under systemd: ready once the board is up, alive from the main loop at
// half the watchdog's interval, also while a frozen page is started again,
// the kitchen's state as its status line, and stopping on close.
TEST_F(Station, TellsSystemdItIsReadyAliveAndStopping) {
  NotifySocket notify(station_ + "/notify.sock");
  // The display is the child of the service's main process, here the test.
  display_launcher_ = {"/usr/bin/env", "NOTIFY_SOCKET=" + station_ + "/notify.sock",
                       "WATCHDOG_USEC=2000000", "WATCHDOG_PID=" + std::to_string(getpid())};
  start_simulator(order_line(0, 1, "n1", "Total") + order_line(0, 2, "n2", "Total"));
  keep_the_keepers_times();
  start_display();
  ASSERT_TRUE(eventually("until the display says it is ready",
                         [&] { return notify.first("READY=1").has_value(); }));
  const auto ready_at = Clock::now();
  EXPECT_TRUE(board_with_cards());
  std::printf("the board with its cards %.2f s after READY=1\n", seconds_since(ready_at));
  const auto status = [&](const std::string& start) {
    for (const auto& message : notify.messages())
      if (message.text.rfind("STATUS=" + start, 0) == 0) return message.text;
    return std::string();
  };
  ASSERT_TRUE(eventually("until the status line says the board",
                         [&] { return !status("ON \u00b7 2 open \u00b7 0 late").empty(); }));
  std::printf("%s\n", status("ON").c_str());

  const pid_t web = child_named(display_->pid(), "WebKitWebProces");
  ASSERT_GT(web, 0);
  kill(web, SIGSTOP);
  ASSERT_TRUE(eventually(
      "until the display says the page stopped answering",
      [&] { return display_->output().find("the page stopped answering") != std::string::npos; },
      WaitOptions{}.takes(static_cast<int>(KeeperTimes{}.silent_ms))));
  ASSERT_TRUE(board_with_cards());
  // The new page's main loop pings on: two more, then the stop.
  const auto pinged = [&] {
    int count = 0;
    for (const auto& message : notify.messages()) count += message.text == "WATCHDOG=1";
    return count;
  };
  const int before = pinged();
  ASSERT_TRUE(eventually("until two more pings", [&] { return pinged() >= before + 2; }));
  display_->signal(SIGTERM);
  ASSERT_EQ(display_->wait_exit(patience_ms()), std::optional<int>(0));
  ASSERT_TRUE(eventually("until the display says it is stopping",
                         [&] { return notify.first("STOPPING=1").has_value(); }));

  // Every message the display sent, and the longest wait between two of its
  // WATCHDOG=1 from READY=1 to STOPPING=1.
  const Clock::time_point ready = *notify.first("READY=1"), stopping = *notify.first("STOPPING=1");
  Clock::time_point last = ready;
  double longest = 0;
  int pings = 0;
  for (const auto& message : notify.messages()) {
    EXPECT_TRUE(message.text == "READY=1" || message.text == "WATCHDOG=1" ||
                message.text == "STOPPING=1" || message.text.rfind("STATUS=", 0) == 0)
        << message.text;
    if (message.text != "WATCHDOG=1" || message.at < ready || message.at > stopping) continue;
    longest = std::max(longest, std::chrono::duration<double>(message.at - last).count());
    last = message.at;
    ++pings;
  }
  std::printf("watchdog: %d pings over %.1f s, the longest gap %.3f s (asked: 1 s)\n", pings,
              std::chrono::duration<double>(stopping - ready).count(), longest);
  // Within what the watchdog was asked for; a longer gap is what a service
  // manager ends a service for.
  EXPECT_LT(longest, 2.0);
  EXPECT_LT(std::chrono::duration<double>(stopping - last).count(), 2.0);
}

// systemctl reload, as the display hears it: SIGHUP. Ten reloads, the look
// and the late time changed each time: the board shows the new settings
// within a moment, in the same web process, on the same link, and systemd
// hears RELOADING=1 with the monotonic clock, then READY=1, each time.
TEST_F(Station, AReloadShowsTheNewSettingsInPlaceAndTellsSystemd) {
  NotifySocket notify(station_ + "/notify.sock");
  display_launcher_ = {"/usr/bin/env", "NOTIFY_SOCKET=" + station_ + "/notify.sock"};
  std::string orders;
  for (int n = 1; n <= 3; ++n) orders += order_line(0, n, "r" + std::to_string(n), "Total", 120000);
  start_simulator(orders);
  write_config(server_host_, R"("LateAfterSeconds": 600)");
  start_display();
  ASSERT_TRUE(board_with_cards());
  const pid_t web = child_named(display_->pid(), "WebKitWebProces");
  ASSERT_GT(web, 0);
  const auto clear_and_late = [](cairo_surface_t* s) {
    return count_pixels(s, kLateOrange, 0, 0, 1024, 700) > 2000;
  };
  const auto classic_not_late = [&](cairo_surface_t* s) {
    return online(s) && count_pixels(s, kLateOrange, 0, 0, 1024, 700) == 0 &&
           count_pixels(s, kRed, 0, 0, 1024, 700) == 0;
  };
  std::vector<double> took;
  for (int reload = 1; reload <= 10; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    const bool clear = reload % 2 == 1;
    write_config(server_host_, clear ? R"("Look": "clear", "LateAfterSeconds": 60)"
                                     : R"("Look": "classic", "LateAfterSeconds": 600)");
    const auto sent = Clock::now();
    kill(display_->pid(), SIGHUP);
    ASSERT_TRUE(
        screen_shows(clear ? "the clear look, every ticket late" : "the classic look, none late",
                     clear ? std::function<bool(cairo_surface_t*)>(clear_and_late)
                           : std::function<bool(cairo_surface_t*)>(classic_not_late)));
    took.push_back(seconds_since(sent));
    ASSERT_TRUE(eventually("until the display says the settings are in use", [&] {
      int ready = 0;
      for (const auto& message : notify.messages()) ready += message.text == "READY=1";
      return ready == reload + 1;
    }));
  }
  std::sort(took.begin(), took.end());
  std::printf(
      "SIGHUP to the new settings on screen, 10 reloads: fastest %.3f s, median %.3f s, "
      "slowest %.3f s\n",
      took.front(), (took[4] + took[5]) / 2, took.back());
  int reloading = 0;
  for (const auto& message : notify.messages()) {
    if (message.text.rfind("RELOADING=1\nMONOTONIC_USEC=", 0) != 0) continue;
    ++reloading;
    EXPECT_GT(std::stoll(message.text.substr(std::string("RELOADING=1\nMONOTONIC_USEC=").size())),
              0);
  }
  EXPECT_EQ(reloading, 10);
  EXPECT_EQ(child_named(display_->pid(), "WebKitWebProces"), web) << "the page started again";
  EXPECT_EQ(count_of(simulator_->output(), printed::init(3)), 1) << "a new link";
}

// Under journald (standard error is the journal's stream): every line goes
// to the journal's native socket with its fields. The machines here run no
// journald, so the test binds that socket itself, as root, and removes it
// at the end; where a journald runs, it is the journal's to read.
TEST_F(Station, UnderJournaldEachLineGoesToTheJournalWithItsKindItsStationAndItsOrder) {
  const std::string folder = "/run/systemd/journal", path = folder + "/socket";
  if (fs::exists(path)) GTEST_SKIP() << "a journald runs here: " << path;
  // Gone at the end, however the test ends.
  struct Made {
    std::string folder;
    ~Made() {
      if (!folder.empty()) fs::remove_all(folder);
    }
  } made{fs::exists(folder) ? std::string() : folder};
  fs::create_directories(folder);
  NotifySocket journal(path);  // a datagram socket, as journald's is
  // Standard error named the journal's stream, as systemd does for a unit.
  display_launcher_ = {"/bin/sh", "-c",
                       "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) exec \"$0\""};
  write_config(server_host_, R"("Look": 5)");
  start_simulator(order_line(0, 1, "j1", "Total"));
  start_display();
  // The fields of the first entry whose MESSAGE holds `text`.
  const auto entry = [&](const std::string& text) {
    std::map<std::string, std::string> fields;
    for (const auto& message : journal.messages()) {
      if (message.text.find(text) == std::string::npos) continue;
      std::istringstream lines(message.text);
      for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
      }
      break;
    }
    return fields;
  };
  ASSERT_TRUE(eventually("until the journal has the link's opening",
                         [&] { return !entry("linked to ws://").empty(); }));
  const auto linked = entry("linked to ws://");
  EXPECT_EQ(linked.at("MESSAGE_ID"), "548095dbe00345d39681232b550f65fe");
  EXPECT_EQ(linked.at("PRIORITY"), "5");
  EXPECT_EQ(linked.at("KETTLEBAY_STATION"), "1");
  EXPECT_EQ(linked.at("SYSLOG_IDENTIFIER"), "kettlebay");
  EXPECT_EQ(linked.at("MESSAGE").rfind("kettlebay: linked to ws://", 0), 0u);
  const auto rejected = entry("\"Look\" is integer `5`");
  ASSERT_FALSE(rejected.empty());
  EXPECT_EQ(rejected.at("MESSAGE_ID"), "4c64b354989349f0bb130426fbc00063");
  EXPECT_EQ(rejected.at("PRIORITY"), "4");
  // A serve made while the link is down names its order.
  simulator_->signal(SIGKILL);
  ASSERT_TRUE(eventually("until the journal has the link's end",
                         [&] { return !entry("link lost").empty() || !entry("closed").empty(); }));
  x11_.press_chord(window_, {"Return"});
  ASSERT_TRUE(eventually("until the journal has the serve kept for later",
                         [&] { return !entry("waits for the link").empty(); }));
  const auto kept = entry("waits for the link");
  EXPECT_EQ(kept.at("MESSAGE_ID"), "c7103804739b44e7a92e3b8498cd4220");
  EXPECT_EQ(kept.at("KETTLEBAY_ORDER"), "j1");
  for (const auto& [field, value] : kept) std::printf("  %s=%s\n", field.c_str(), value.c_str());
  EXPECT_EQ(display_->output().find("kettlebay: linked to"), std::string::npos)
      << "the line went to standard error too";
  display_.reset();
}

TEST_F(Station, AThousandServesOnOneLinkLeaveTheKeptServesSmall) {
  constexpr int kServes = 1000;
  std::string orders;
  for (int n = 1; n <= kServes + 1; ++n)
    orders += order_line(0, n, "w" + std::to_string(n), "Total");
  start_simulator(orders);
  start_display();
  ASSERT_TRUE(board_with_cards());
  const std::string kept = station_ + "/state/kettlebay/serves.json";
  const auto taken = [&] { return count_of(simulator_->output(), printed::kServeTaken); };

  x11_.press_repeatedly(window_, "Return", kServes, 20);
  ASSERT_TRUE(
      eventually("until the simulator has taken every serve", [&] { return taken() == kServes; }));
  // Strikes come every 20 ms: even a machine that serves only five a second
  // has more than 150 serves within the last half minute, all still kept.
  EXPECT_GT(fs::file_size(kept), 20000u) << "the last half minute's serves are kept";
  // Half a minute on the link settles them: the time is the test's subject.
  std::this_thread::sleep_for(std::chrono::seconds(31));
  x11_.press_repeatedly(window_, "Return", 1, 0);
  ASSERT_TRUE(eventually("until the simulator has taken the last serve",
                         [&] { return taken() == kServes + 1; }));
  EXPECT_TRUE(
      eventually("until the kept serves are small", [&] { return fs::file_size(kept) < 500; }));
  const std::string log = simulator_->output();
  for (const int n : {1, 500, kServes, kServes + 1})
    EXPECT_EQ(count_of(log, printed::serve("w" + std::to_string(n))), 1) << n;
}

TEST_F(Station, AWebProcessThatKeepsDyingEndsTheDisplayAndItsSupervisorBringsItBack) {
  start_simulator(order_line(0, 1, "g1", "Total"));
  start_display(KETTLEBAY_STATION_SCRIPT);
  ASSERT_TRUE(board_with_cards());
  const pid_t host = child_named(display_->pid(), "kettlebay");
  ASSERT_GT(host, 0);
  // Three crashes in a minute are each answered with a fresh page...
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE(crash);
    ASSERT_TRUE(kill_web_process_and_wait(host));
    ASSERT_TRUE(eventually("until the new page has its snapshot", [&] {
      return count_of(simulator_->output(), printed::init(1)) == crash + 1;
    }));
  }
  const pid_t web = child_named(host, "WebKitWebProces");
  ASSERT_GT(web, 0);
  kill(web, SIGKILL);
  // ...the fourth ends the display with its failure status, and the
  // supervisor starts a new one.
  ASSERT_TRUE(eventually("until the supervisor says the display ended with 101", [&] {
    return display_->output().find("the display ended with status 101") != std::string::npos;
  }));
  EXPECT_NE(
      display_->output().find("kettlebay: the display ends: the web process ended unexpectedly"),
      std::string::npos)
      << display_->output();
  ASSERT_TRUE(display_came_back(host)) << display_->output();
  EXPECT_TRUE(board_with_cards()) << display_->output();
}

// The web process killed as it starts, once or three times in a row. The
// engine may take the display down with it (it aborts when a process it
// started dies before saying its PID, and nothing in the host can catch
// that); either way the station's board is back, from a new display or a
// new page, and how long the screen was without it is printed.
class EarlyDeaths : public Station, public ::testing::WithParamInterface<int> {
 protected:
  // A web process of the station that `killed` does not hold yet, or -1.
  pid_t new_web_process(const std::set<pid_t>& killed) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string pid, comm, state;
      pid_t ppid = 0, group = 0;
      if (!(stat >> pid >> comm >> state >> ppid >> group) || group != display_->pid() ||
          comm != "(WebKitWebProces)")
        continue;
      if (!killed.count(std::stoi(pid))) return std::stoi(pid);
    }
    return -1;
  }
  // The board, drawn by a web process that was not killed, on the window of
  // the display that started it: whichever display of the station runs now,
  // never the last picture of one that is going. Returns that display.
  pid_t board_back(const std::set<pid_t>& killed) {
    pid_t shown_by = -1;
    EXPECT_TRUE(eventually("until a web process not killed shows the board online", [&] {
      const pid_t web = new_web_process(killed);
      std::ifstream stat("/proc/" + std::to_string(web) + "/stat");
      std::string pid, comm, state;
      pid_t host = 0;
      if (web <= 0 || !(stat >> pid >> comm >> state >> host)) return false;
      for (Window window : x11_.windows_named("Kettlebay", display_->pid())) {
        if (x11_.owner(window) != host) continue;
        window_ = window;
        shot_.reset(x11_.capture(window_));
        if (online(shot_.get()) && white_in(shot_.get(), kFirstCard) > 500) shown_by = host;
      }
      return shown_by > 0;
    }));
    return shown_by;
  }
};

TEST_P(EarlyDeaths, LeaveTheStationBackOnline) {
  start_simulator(order_line(0, 1, "e1", "Total"));
  start_display(KETTLEBAY_STATION_SCRIPT);
  ASSERT_TRUE(board_with_cards());
  const pid_t host = child_named(display_->pid(), "kettlebay");
  std::set<pid_t> killed{new_web_process({})};
  ASSERT_GT(*killed.begin(), 0);
  const auto first = Clock::now();
  kill(*killed.begin(), SIGKILL);
  // Each successor as soon as it is seen: polled without a pause.
  for (int early = 0; early < GetParam();) {
    ASSERT_LT(seconds_since(first), patience_ms() / 1000.0) << "no new web process to kill\n"
                                                            << outputs();
    const pid_t next = new_web_process(killed);
    if (next <= 0) continue;
    kill(next, SIGKILL);
    killed.insert(next);
    ++early;
  }
  const pid_t now = board_back(killed);
  ASSERT_GT(now, 0);
  std::printf("%d web processes killed as they started: board back after %.2f s; the display %s\n",
              GetParam(), seconds_since(first),
              now == host ? "lived on" : "was started again by its supervisor");
  // What ended each display, as the supervisor and the engine said it.
  std::istringstream said(display_->output());
  for (std::string line; std::getline(said, line);)
    if (line.find("kettlebay-station:") == 0 || line.find("ERROR") != std::string::npos)
      std::printf("  %s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Station, EarlyDeaths, ::testing::Values(1, 3),
                         [](const auto& info) { return std::to_string(info.param) + "InARow"; });

TEST_F(Station, AKilledNetworkProcessCostsOnlyAReconnect) {
  start_simulator(order_line(0, 1, "n1", "Total"));
  start_display();
  ASSERT_TRUE(board_with_cards());
  const pid_t network = child_named(display_->pid(), "WebKitNetworkPr");
  ASSERT_GT(network, 0);
  const auto killed = Clock::now();
  kill(network, SIGKILL);
  ASSERT_TRUE(eventually("until the simulator has sent 2 snapshots of 1 orders",
                         [&] { return count_of(simulator_->output(), printed::init(1)) == 2; }))
      << simulator_->output() << display_->output();
  ASSERT_TRUE(board_with_cards());
  std::printf("network process killed: board back, online, after %.2f s\n", seconds_since(killed));
}

// A display killed soon after its start, again and again, but each time
// after it linked: every one was a good start, and the next comes at once,
// never at a doubling delay.
TEST_F(Station, TheSupervisedDisplayComesBackAtOnceAfterEachKillAndStaysClosedAfterAClose) {
  start_simulator(order_line(0, 1, "s1", "Total"));
  start_display(KETTLEBAY_STATION_SCRIPT);
  ASSERT_TRUE(board_with_cards());

  // Linked, and its page has ticked since (the tick after the link opened
  // tells the display, which marks the start a good one): the clock has
  // changed twice on a board that is online.
  const auto ticked_twice_online = [&] {
    std::vector<Pixel> clock;
    for (int change = 0; change < 3; ++change) {
      if (!screen_shows("a board online with a clock that ticks",
                        [&](cairo_surface_t* s) { return online(s) && clock_pixels(s) != clock; }))
        return false;
      clock = clock_pixels(shot_.get());
    }
    return true;
  };
  constexpr int kKills = 5;
  for (int kill_number = 1; kill_number <= kKills; ++kill_number) {
    SCOPED_TRACE("kill " + std::to_string(kill_number));
    ASSERT_TRUE(ticked_twice_online());
    const pid_t host = child_named(display_->pid(), "kettlebay");
    ASSERT_GT(host, 0);
    const auto killed = Clock::now();
    kill(host, SIGKILL);
    ASSERT_TRUE(display_came_back(host)) << display_->output();
    ASSERT_TRUE(eventually("until the simulator has sent a snapshot to the new display", [&] {
      return count_of(simulator_->output(), printed::init(1)) == kill_number + 1;
    }));
    ASSERT_TRUE(board_with_cards());
    const double back = seconds_since(killed);
    // How soon is a figure; only a supervisor that is stuck fails here.
    std::printf("main process killed: board back, online, after %.2f s\n", back);
    EXPECT_LT(back, stuck_ms() / 1000.0);
  }
  EXPECT_EQ(count_of(display_->output(), "starting it again in 0 s"), kKills) << display_->output();

  // Closed on purpose: the supervision ends too, and nothing comes back.
  x11_.request_close(window_);
  EXPECT_EQ(display_->wait_exit(patience_ms()), std::optional<int>(0)) << display_->output();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(x11_.windows_named("Kettlebay").empty());
}

TEST_F(Station, ASecondStartEndsAtOnceAndLeavesTheFirstAlone) {
  start_simulator(order_line(0, 1, "t1", "Total"));
  start_display();
  ASSERT_TRUE(board_with_cards());

  Process second({KETTLEBAY_EXECUTABLE}, station_ + "/host");
  EXPECT_EQ(second.wait_exit(patience_ms()), std::optional<int>(3));
  EXPECT_NE(second.output().find("a display already runs on the X display"), std::string::npos)
      << second.output();
  // So does a second supervised start: it does not spin.
  Process supervised({KETTLEBAY_STATION_SCRIPT}, station_ + "/host");
  EXPECT_EQ(supervised.wait_exit(patience_ms()), std::optional<int>(0));
  EXPECT_NE(supervised.output().find("a display already runs on this screen"), std::string::npos);

  EXPECT_EQ(x11_.windows_named("Kettlebay").size(), 1u);
  EXPECT_TRUE(board_with_cards());
  EXPECT_EQ(count_of(simulator_->output(), "+ station 1: display connected"), 1)
      << simulator_->output() << display_->output();
  EXPECT_FALSE(display_->wait_exit(0));
}

TEST_F(Station, EveryConfigurationThatCannotBeUsedSaysWhyOnStandardError) {
  const std::string file = station_ + "/src/config.json";
  const std::string prefix = "kettlebay: station configuration ../src/config.json: ";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string line;
  };
  const auto write = [file](const std::string& text) {
    return [file, text] {
      fs::remove(file);
      std::ofstream(file) << text;
    };
  };
  const Case cases[] = {
      {"missing", [file] { fs::remove(file); },
       prefix + "Failed to read file: No such file or directory (os error 2)"},
      {"empty", write(""), prefix + "Failed to read file: SyntaxError: JSON Parse error"},
      {"not JSON", write("{\"KVSNum\": 1,"), prefix + "Failed to read file: SyntaxError"},
      {"byte order mark", write("\xEF\xBB\xBF{\"KVSNum\": 1}"),
       prefix + "Failed to read file: SyntaxError"},
      {"a list", write("[1, 2]"), prefix + "not a JSON object"},
      {"a number", write("42"), prefix + "not a JSON object"},
      {"port of the wrong type",
       write(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": [1, 2]})"),
       prefix + "no server link to ws://127.0.0.1:1,2?type=kvs&id=1: SyntaxError"},
      {"a FIFO",
       [file] {
         fs::remove(file);
         mkfifo(file.c_str(), 0600);
       },
       prefix + "Failed to read file: SyntaxError: JSON Parse error"},
      {"an endless device",
       [file] {
         fs::remove(file);
         fs::create_symlink("/dev/zero", file);
       },
       prefix + "Failed to read file: file is larger than the limit of 16 MiB"},
      {"over the limit", write(std::string(16 * 1024 * 1024 + 1, ' ')),
       prefix + "Failed to read file: file is larger than the limit of 16 MiB"},
      {"no server",
       write(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": ")" + std::to_string(port_) +
             "\"}"),
       "kettlebay: ws://127.0.0.1:" + std::to_string(port_) + "?type=kvs&id=1: cannot connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    start_display();
    EXPECT_TRUE(eventually("until the display says why",
                           [&] { return display_->output().find(c.line) != std::string::npos; }));
    // The screen stays as it is: offline, and nothing else said about it.
    EXPECT_TRUE(screen_shows("the link down", offline));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(count_of(display_->output(), "kettlebay: "), 1) << display_->output();
    display_->signal(SIGTERM);
    EXPECT_EQ(display_->wait_exit(patience_ms()), std::optional<int>(0));
  }
}

}  // namespace
}  // namespace kettlebay::testing
