// A link that dies without a word: the server behind a network link that the
// test cuts silently or unplugs. The display and the simulator each run in a
// network namespace that the test makes, joined by a veth pair; the
// addresses exist only inside them, and everything goes at the end. Needs
// root; skipped, saying so, without it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "eventually.h"
#include "kitchen.h"
#include "link_relay.h"
#include "printed_lines.h"

namespace kettlebay::testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Two namespaces, "display" and "server", and the cable between them.
class Cable {
 public:
  Cable() {
    const std::string id = std::to_string(getpid());
    display_ = "kb-display-" + id;
    server_ = "kb-server-" + id;
    display_end_ = "kbd" + id;
    server_end_ = "kbs" + id;
    ok_ = run("ip netns add " + display_) && run("ip netns add " + server_) &&
          run("ip link add " + display_end_ + " netns " + display_ + " type veth peer name " +
              server_end_ + " netns " + server_) &&
          in_display("ip addr add " + std::string(kDisplayAddress) + "/30 dev " + display_end_) &&
          in_server("ip addr add " + std::string(kServerAddress) + "/30 dev " + server_end_) &&
          in_display("ip link set lo up") && in_server("ip link set lo up") &&
          in_display("ip link set " + display_end_ + " up") &&
          in_server("ip link set " + server_end_ + " up");
  }
  ~Cable() {
    // Deleting a namespace deletes the veth pair with it.
    run("ip netns del " + display_ + " 2>/dev/null");
    run("ip netns del " + server_ + " 2>/dev/null");
  }
  bool ok() const { return ok_; }

  std::vector<std::string> in_display() const {
    return {"/usr/sbin/ip", "netns", "exec", display_};
  }
  std::vector<std::string> in_server() const { return {"/usr/sbin/ip", "netns", "exec", server_}; }

  // Packets still leave the server's end, but none come back from it: a
  // server host that died, a switch that hangs.
  bool cut_silently() {
    return in_server("tc qdisc add dev " + server_end_ + " root pfifo limit 0");
  }
  bool mend() { return in_server("tc qdisc del dev " + server_end_ + " root"); }
  // The display's end loses its carrier, as when its cable is pulled.
  bool unplug() { return in_server("ip link set " + server_end_ + " down"); }
  bool plug_in() { return in_server("ip link set " + server_end_ + " up"); }
  // Whether the display has a connection to the server that is still being
  // tried and has been sent again at least `retries` times: the kernel's
  // next attempt is then seconds away (1, 2, 4 s … after the last).
  bool display_is_connecting(int retries) const {
    return in_display("ss -Htno state syn-sent dst " + std::string(kServerAddress) +
                      " | grep -qE 'timer:\\(on,[^,]*,([" + std::to_string(retries) +
                      "-9]|[1-9][0-9])\\)'");
  }

  // The local ports of the display's connections to the server that ss
  // lists in `state` ("syn-sent", "established").
  std::set<std::string> display_ports(const std::string& state) const {
    const std::string command = "ip netns exec " + display_ + " ss -Htn state " + state + " dst " +
                                std::string(kServerAddress);
    std::set<std::string> ports;
    FILE* listing = popen(command.c_str(), "r");
    if (!listing) return ports;
    char line[512];
    while (std::fgets(line, sizeof line, listing)) {
      // Recv-Q Send-Q Local:Port Peer:Port
      std::istringstream fields(line);
      std::string received, sent, local;
      if (fields >> received >> sent >> local) ports.insert(local.substr(local.rfind(':') + 1));
    }
    pclose(listing);
    return ports;
  }

  static constexpr const char* kDisplayAddress = "10.213.0.1";
  static constexpr const char* kServerAddress = "10.213.0.2";

 private:
  bool in_display(const std::string& command) const {
    return run("ip netns exec " + display_ + " " + command);
  }
  bool in_server(const std::string& command) const {
    return run("ip netns exec " + server_ + " " + command);
  }

  std::string display_, server_, display_end_, server_end_;
  bool ok_ = false;
};

constexpr const char* kSilenceReport = "link lost: no answer from the server for";

class DeadLink : public Kitchen {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "not root: cannot make network namespaces";
    Kitchen::SetUp();
    cable_ = std::make_unique<Cable>();
    ASSERT_TRUE(cable_->ok()) << "cannot make the network namespaces";
    write_config(Cable::kServerAddress);
    display_launcher_ = cable_->in_display();
    server_launcher_ = cable_->in_server();
  }
  void TearDown() override {
    Kitchen::TearDown();
    cable_.reset();
  }

  // Seconds from `since` until the screen shows `state`, which by design
  // takes up to `takes_ms`; fails the test when it never does.
  double seconds_until(const std::string& what, bool (*state)(cairo_surface_t*),
                       Clock::time_point since, int takes_ms = 0) {
    EXPECT_TRUE(screen_shows(what, state, WaitOptions{}.takes(takes_ms)));
    return seconds_since(since);
  }

  std::unique_ptr<Cable> cable_;
};

TEST_F(DeadLink, AnIdleLinkStaysOnAndASilentCutShowsOffline) {
  start_simulator_with({"--rate", "0"});
  start_display();
  ASSERT_TRUE(screen_shows("the link up", online));

  // Healthy and carrying nothing for minutes: the keepalive is answered.
  // The three minutes are the test's subject, not a wait for something.
  std::this_thread::sleep_for(std::chrono::minutes(3));
  shot_.reset(x11_.capture(window_));
  ASSERT_TRUE(online(shot_.get())) << outputs();
  EXPECT_EQ(display_->output().find("link lost"), std::string::npos) << display_->output();

  const auto cut = Clock::now();
  ASSERT_TRUE(cable_->cut_silently());
  const double off = seconds_until("the link down", offline, cut, kSilenceLimitSeconds * 1000);
  std::printf("idle link cut silently: offline after %.1f s\n", off);
  EXPECT_NE(display_->output().find(kSilenceReport), std::string::npos) << display_->output();

  // Mended: the backoff brings the link back within its cap.
  const auto mended = Clock::now();
  ASSERT_TRUE(cable_->mend());
  std::printf("link mended: online after %.1f s\n",
              seconds_until("the link up", online, mended, 30000));
}

TEST_F(DeadLink, AServeMadeDuringASilentCutReachesTheServerOnceAfterIt) {
  start_simulator(order_line(0, 1, "c1", "Total") + order_line(0, 2, "c2", "Total"));
  start_display();
  ASSERT_TRUE(screen_shows("a board with cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500;
  }));

  const auto cut = Clock::now();
  ASSERT_TRUE(cable_->cut_silently());
  // Five seconds into the cut, well inside the silence the display allows
  // a link: the time is the test's subject.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  // Still shown as linked: the serve goes out on the dead link.
  ASSERT_TRUE(online(shot_.get()));
  click_serve(x11_, window_, shot_.get());
  const double off = seconds_until("the link down", offline, cut, kSilenceLimitSeconds * 1000);
  std::printf("link cut silently, serve 5 s in: offline after %.1f s\n", off);
  EXPECT_NE(display_->output().find(kSilenceReport), std::string::npos) << display_->output();

  ASSERT_TRUE(cable_->mend());
  ASSERT_TRUE(screen_shows("the link up", online, WaitOptions{}.takes(30000)));
  ASSERT_TRUE(eventually("until the simulator has taken the serve made in the cut", [&] {
    return count_of(simulator_->output(), printed::serve_taken("c1")) == 1;
  }));
  // The serve of the card left comes after a second notice of c1's would.
  ASSERT_TRUE(screen_shows("the first card alone, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500 && white_in(s, kSecondCard) == 0;
  }));
  EXPECT_EQ(count_of(simulator_->output(), printed::serve("c2")), 0) << simulator_->output();
  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator has taken the last card's serve", [&] {
    return count_of(simulator_->output(), printed::serve_taken("c2")) == 1;
  }));
  EXPECT_EQ(count_of(simulator_->output(), printed::serve("c1")), 1) << simulator_->output();
}

TEST_F(DeadLink, APulledCableShowsOfflineAndItsReturnIsUsedAtOnce) {
  start_simulator_with({"--rate", "0"});
  start_display();
  ASSERT_TRUE(screen_shows("the link up", online));

  const auto pulled = Clock::now();
  ASSERT_TRUE(cable_->unplug());
  const double off = seconds_until("the link down", offline, pulled, kSilenceLimitSeconds * 1000);
  std::printf("cable pulled: offline after %.1f s\n", off);

  // Plugged back while a try is connecting, the worst moment: the try waits
  // on the kernel's next attempt, seconds away.
  ASSERT_TRUE(eventually(
      "until a try of the display's is connecting",
      [&] { return cable_->display_is_connecting(2); }, WaitOptions{}.takes(30000)));
  const std::set<std::string> trying = cable_->display_ports("syn-sent");
  const auto plugged = Clock::now();
  ASSERT_TRUE(cable_->plug_in());
  const double on = seconds_until("the link up", online, plugged);
  std::printf("cable back: online after %.1f s\n", on);
  // The link that came up is a fresh try, not the one that waited on the
  // kernel's next attempt, seconds away.
  const std::set<std::string> linked = cable_->display_ports("established");
  ASSERT_FALSE(linked.empty());
  for (const std::string& port : linked)
    EXPECT_EQ(trying.count(port), 0u) << "the link came up on the try that was waiting";
}

}  // namespace
}  // namespace kettlebay::testing
