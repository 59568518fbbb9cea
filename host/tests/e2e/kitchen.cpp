/*
 * Runs a display and a simulator as two processes in a temporary station folder, and lets a test
 * drive them through the X window and their printed output. SetUp picks a port and writes the
 * configuration, which both sides then share; a test starts the simulator and the display and
 * waits on a condition after each step. The waits that look at a window leave their last capture
 * in shot_, and the serve helpers aim their clicks and count cards from that capture, so a wait on
 * the screen has to come before a click. TearDown lets go of both processes before it removes
 * their folder.
 */
#include "kitchen.h"

#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eventually.h"
#include "printed_lines.h"
#include "test_paths.h"

namespace kettlebay::testing {

namespace fs = std::filesystem;

// The child of `parent` whose command name starts with `name`, or -1.
pid_t child_named(pid_t parent, const std::string& name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    // Entries of /proc that are not processes have no such file to read, so the extraction below
    // fails and they are skipped. A process's line begins like "1234 (name) S 1200": pid, name in
    // parentheses, state, parent.
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    pid_t ppid = 0;
    if (!(stat >> pid >> comm >> state >> ppid) || ppid != parent) continue;
    // The kernel keeps only 15 characters of a command name, so callers pass the cut form, such as
    // "WebKitWebProces"; a longer name would match nothing.
    if (comm.rfind("(" + name, 0) == 0) return std::stoi(pid);
  }
  return -1;
}

// A port below the kernel's range of ephemeral ports, free now. One from
// that range could be taken while its server is away (a test that kills a
// server and starts its successor on the same port): by another process's
// outgoing connection, or by the display's own retries, which a connection
// to a port nobody listens on can join to itself (TCP's simultaneous open).
int free_port() {
  int low = 32768;
  // If the file cannot be opened, low keeps 32768, the usual start of the range.
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
  const int first = 10000, count = std::max(1, low - first);
  // A random start makes it unlikely that test runs side by side probe the same port first. With
  // low at 32768, count is 22768 and the ports run from 10000 to 32767; a start of 22767 tries
  // 32767, then wraps round to 10000.
  const int start = static_cast<int>(g_random_int_range(0, count));
  for (int i = 0; i < count; ++i) {
    const int port = first + (start + i) % count;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Binding is the test of being free. The socket is closed again at once, so the port is not
    // reserved: the caller should put its server on it soon.
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (free) return port;
  }
  return 0;
}

void Kitchen::SetUp() {
  ASSERT_TRUE(x11_.display()) << "no X display";
  ASSERT_TRUE(x11_.clear_screen_of("Kettlebay", patience_ms()))
      << "the last test's display is still there";
  // mkdtemp writes the folder's final name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/kettlebay-kitchen-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  station_ = dir;
  fs::create_directories(station_ + "/host");
  fs::create_directories(station_ + "/src");
  port_ = free_port();
  // Needs port_ from the line above, as the port is written into the file.
  write_config(server_host_);
  // The display keeps its serves in the station's own folders, the state
  // folder and the runtime folder of its fallback: no test finds another's.
  setenv("XDG_STATE_HOME", (station_ + "/state").c_str(), 1);
  fs::create_directories(station_ + "/runtime");
  // The XDG rules want a runtime folder that its owner alone can use.
  fs::permissions(station_ + "/runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (station_ + "/runtime").c_str(), 1);
}

// Replaces the whole file, so settings from an earlier call are gone unless they are passed again.
// The settings go in as raw JSON members: "Zoom": 2 becomes the last member, after a comma added
// here. The host is kept for the next simulator start.
void Kitchen::write_config(const std::string& host, const std::string& settings) {
  server_host_ = host;
  std::ofstream(station_ + "/src/config.json")
      << R"({"KVSNum": 1, "ServerIP": ")" << host << R"(", "ServerWSPort": ")" << port_ << "\""
      << (settings.empty() ? "" : ", " + settings) << "}";
}

void Kitchen::TearDown() {
  display_.reset();
  simulator_.reset();
  fs::remove_all(station_);
}

void Kitchen::start_simulator(const std::string& scenario) {
  // Numbered, so that a second start in one test writes scenario-2.jsonl and leaves the first file
  // as it was.
  const std::string file = station_ + "/scenario-" + std::to_string(++scenarios_) + ".jsonl";
  std::ofstream(file) << scenario;
  start_simulator_with({"--scenario", file});
}

void Kitchen::start_simulator_with(std::vector<std::string> args) {
  // Built from the back: the finished command is the launcher, if any, then the simulator with its
  // host and port, then the caller's options.
  args.insert(args.begin(),
              {KETTLEBAY_SIMULATOR, "--host", server_host_, "--port", std::to_string(port_)});
  args.insert(args.begin(), server_launcher_.begin(), server_launcher_.end());
  simulator_ = std::make_unique<Process>(args, station_);
  ASSERT_TRUE(eventually("until the simulator listens", [&] {
    return simulator_->output().find(printed::kListening) != std::string::npos;
  }));
}

void Kitchen::start_display(const std::string& program) {
  std::vector<std::string> argv = display_launcher_;
  argv.push_back(program);
  // The variable lives in the test's own process and outlasts a test, so an empty patience has to
  // remove it, not just leave it unset.
  if (keeper_patience_ms_.empty())
    unsetenv("KETTLEBAY_TEST_PAGE_PATIENCE_MS");
  else
    setenv("KETTLEBAY_TEST_PAGE_PATIENCE_MS", keeper_patience_ms_.c_str(), 1);
  display_ = std::make_unique<Process>(argv, station_ + "/host");
  const auto found = x11_.wait_for_window("Kettlebay", patience_ms(), display_->pid());
  ASSERT_TRUE(found) << "gave up waiting until the display's window shows\n" << outputs();
  window_ = *found;
}

std::string Kitchen::outputs() const {
  return "the display said:\n" + (display_ ? display_->output() : "(not started)\n") +
         "the simulator said:\n" + (simulator_ ? simulator_->output() : "(not started)\n");
}

bool Kitchen::eventually(const std::string& what, const std::function<bool()>& condition,
                         const WaitOptions& options) {
  // The test's own account of what it saw comes first.
  const auto own = options.explain;
  // The qualified name reaches the polling function of eventually.h; a plain eventually would call
  // this method again without end.
  return testing::eventually(what, condition, options.explaining([&, own] {
    return (own ? own() + "\n" : std::string()) + outputs();
  }));
}

bool Kitchen::screen_shows(const std::string& what,
                           const std::function<bool(cairo_surface_t*)>& check,
                           const WaitOptions& options) {
  return window_shows(x11_, window_, what, check, options);
}

bool Kitchen::window_shows(X11& x11, Window window, const std::string& what,
                           const std::function<bool(cairo_surface_t*)>& check,
                           const WaitOptions& options) {
  return eventually(
      "until the screen shows " + what,
      [&] {
        // Each poll replaces the capture, so after a successful wait shot_ is the very picture
        // that passed the check.
        shot_.reset(x11.capture(window));
        return check(shot_.get());
      },
      options);
}

void Kitchen::serve_two_with_the_server_gone() {
  simulator_->signal(SIGKILL);
  // Waits for the process to end, so that nothing listens on the port when the serves are clicked.
  simulator_->wait_exit(patience_ms());
  ASSERT_TRUE(screen_shows("the link down", offline));
  // Each serve takes a card off before the next click.
  for (int serve = 1; serve <= 2; ++serve) {
    // Fewer headers than before the click prove that the serve was taken in. Without this wait the
    // second click could land on the same order. From three cards the rounds leave two, then one,
    // which is what the check of the second card's area expects.
    const size_t cards = card_headers(shot_.get()).size();
    click_serve(x11_, window_, shot_.get());
    ASSERT_TRUE(screen_shows("a card fewer after serve " + std::to_string(serve),
                             [&](cairo_surface_t* s) { return card_headers(s).size() < cards; }));
  }
  EXPECT_EQ(white_in(shot_.get(), kSecondCard), 0) << "the serves did not take the cards off";
}

// Clicks from the capture already in shot_, so the caller must have waited on the screen first.
void Kitchen::serve_one_left_unread() {
  ASSERT_TRUE(eventually("until the simulator reads no more frames", [&] {
    return simulator_->output().find(printed::kUnreadFromNowOn) != std::string::npos;
  }));
  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator leaves the serve unread", [&] {
    return simulator_->output().find(printed::kFrameLeftUnread) != std::string::npos;
  }));
}

void Kitchen::expect_served_once(const std::vector<std::string>& served,
                                 const std::vector<std::string>& not_served) {
  ASSERT_TRUE(eventually("until the simulator has taken every serve", [&] {
    const std::string log = simulator_->output();
    // One serve of each is enough to go on; that there was no second one is checked at the end, in
    // a later log.
    for (const std::string& hash : served)
      if (count_of(log, printed::serve_taken(hash)) == 0) return false;
    return true;
  }));
  ASSERT_TRUE(screen_shows("the first card alone, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500 && white_in(s, kSecondCard) == 0;
  }));
  for (const std::string& hash : not_served)
    EXPECT_EQ(count_of(simulator_->output(), printed::serve(hash)), 0) << simulator_->output();
  // The card left is served now: its notice goes out on the link after
  // every notice the display sent before, a second one of a serve among
  // them, however late.
  ASSERT_EQ(not_served.size(), 1u) << "one order on the board to serve last";
  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator has taken the last card's serve", [&] {
    return count_of(simulator_->output(), printed::serve_taken(not_served[0])) == 1;
  }));
  const std::string log = simulator_->output();
  for (const std::string& hash : served) EXPECT_EQ(count_of(log, printed::serve(hash)), 1) << log;
  EXPECT_EQ(count_of(log, printed::serve(not_served[0])), 1) << log;
}

int Kitchen::white_in(cairo_surface_t* shot, const int (&area)[4]) {
  return count_pixels(shot, kWhite, area[0], area[1], area[2], area[3]);
}

// The strip along the foot of a 1024x768 window. Online and offline look for different colours, so
// both are false while neither shows.
bool Kitchen::online(cairo_surface_t* shot) {
  return count_pixels(shot, kLimeGreen, 150, 738, 1024, 768) > 20;
}

bool Kitchen::offline(cairo_surface_t* shot) {
  return count_pixels(shot, kRed, 150, 738, 1024, 768) > 50;
}

// The hash and status are not escaped and must hold no quotes or backslashes. Each line ends in a
// newline, so lines can be joined into a scenario.
std::string order_line(int at, int number, const std::string& hash, const std::string& status,
                       int age) {
  return R"({"at": )" + std::to_string(at) + R"(, "order": {"number": )" + std::to_string(number) +
         R"(, "hash": ")" + hash + R"(", "status": ")" + status + R"(", "age": )" +
         std::to_string(age) + R"(, "items": {"Fries": [{}, {}]}}})" + "\n";
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void click_serve(X11& x11, Window window, cairo_surface_t* shot) {
  const std::vector<Button> buttons = bar_buttons(shot);
  ASSERT_FALSE(buttons.empty()) << "no button bar";
  // A button from 10 to 110 is clicked at 60.
  x11.click(window, (buttons[0].left + buttons[0].right) / 2, buttons[0].row);
}

}  // namespace kettlebay::testing
