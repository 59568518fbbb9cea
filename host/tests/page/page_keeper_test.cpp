// The host starts the page again when it stops answering: a script in an
// endless loop, or its web process stopped, as a page stuck on a lock leaves
// it. The engine's own responsiveness signal is read beside it, to show
// which of the two notices what, and how fast.
#include "page_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "page_harness.h"
#include "patience.h"
#include "waits.h"

namespace kettlebay::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A hang is noticed once the page has been silent for the keeper's time.
const WaitOptions kSilence = WaitOptions{}.takes(static_cast<int>(KeeperTimes{}.silent_ms));

// This process's web processes.
std::set<pid_t> web_processes() {
  std::set<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    pid_t parent = 0;
    if (stat >> pid >> comm >> state >> parent && parent == getpid() && state != "Z" &&
        comm == "(WebKitWebProces)")
      found.insert(std::stoi(pid));
  }
  return found;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class KeptPage : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.writeConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": 9})");
    const std::set<pid_t> before = web_processes();
    // The keeper's own times: a page silent for 5 s is started again.
    keeper_ =
        std::make_unique<PageKeeper>(page_.view(), [&](const std::string& why) { gave_up_ = why; });
    g_signal_connect(page_.view(), "notify::is-web-process-responsive", G_CALLBACK(on_responsive),
                     this);
    keeper_->start();
    ASSERT_TRUE(answering());
    web_ = newest_web_process(before);
  }

  void TearDown() override { g_signal_handlers_disconnect_by_data(page_.view(), this); }

  static void on_responsive(GObject* view, GParamSpec*, gpointer test) {
    if (!webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)))
      static_cast<KeptPage*>(test)->unresponsive_at_ = Clock::now();
  }

  pid_t newest_web_process(const std::set<pid_t>& before) {
    for (const pid_t pid : web_processes())
      if (!before.count(pid)) return pid;
    return -1;
  }

  // Whether the page ticks again, twice, from now on (by design within the
  // start grace of a page started again).
  [[nodiscard]] bool answering() {
    const int seen = heard_;
    return wait_until(
        "until the page ticks twice", [&] { return heard_ > seen + 1; },
        WaitOptions{}.takes(static_cast<int>(KeeperTimes{}.start_grace_ms)));
  }

  StationFolder station_;
  int heard_ = 0;
  std::unique_ptr<PageKeeper> keeper_;
  PageWindow page_{[](const char*) {},
                   {},
                   [this](const nlohmann::json&) {
                     ++heard_;
                     if (keeper_) keeper_->heard();
                   }};
  std::string gave_up_;
  pid_t web_ = -1;
  Clock::time_point unresponsive_at_{};
};

TEST_F(KeptPage, APageThatStopsAnsweringIsStartedAgainInANewProcessAndCountsAgainstTheBudget) {
  struct Freeze {
    const char* what;
    std::function<void()> freeze;
  };
  const Freeze freezes[] = {
      {"a script in an endless loop",
       [this] {
         run_script(page_.view(), "setTimeout(() => { for (;;) {} }, 0); return 1", patience_ms());
       }},
      {"the web process stopped", [this] { kill(web_, SIGSTOP); }},
  };
  int hangs = 0;
  for (const Freeze& freeze : freezes) {
    SCOPED_TRACE(freeze.what);
    const std::set<pid_t> before = web_processes();
    const pid_t frozen = web_;
    unresponsive_at_ = {};
    const auto start = Clock::now();
    freeze.freeze();
    ASSERT_TRUE(wait_until(
        "until the keeper counts the hang", [&] { return keeper_->hangs() == hangs + 1; },
        kSilence));
    const double noticed = seconds_since(start);
    ASSERT_TRUE(answering()) << "the new page does not tick";
    std::printf(
        "%s: noticed by the tick after %.2f s, page back after %.2f s; the engine's signal %s\n",
        freeze.what, noticed, seconds_since(start),
        unresponsive_at_ == Clock::time_point{}
            ? "never turned"
            : ("turned after " +
               std::to_string(std::chrono::duration<double>(unresponsive_at_ - start).count()) +
               " s")
                  .c_str());
    hangs += 1;
    EXPECT_EQ(keeper_->restarts(), hangs);
    EXPECT_EQ(run_script(page_.view(), "return document.readyState", patience_ms()).value,
              "complete");
    EXPECT_TRUE(wait_until("until the frozen process has ended",
                           [&] { return !web_processes().count(frozen); }));
    web_ = newest_web_process(before);
  }
  // A crash is the third restart of the minute; a hang after it is one too many.
  kill(web_, SIGKILL);
  ASSERT_TRUE(answering());
  EXPECT_EQ(keeper_->restarts(), 3);
  run_script(page_.view(), "setTimeout(() => { for (;;) {} }, 0); return 1", patience_ms());
  ASSERT_TRUE(wait_until(
      "until the keeper gives up", [&] { return !gave_up_.empty(); }, kSilence));
  EXPECT_EQ(gave_up_, "the page stopped answering for 5 s");
  EXPECT_EQ(keeper_->restarts(), 3);
}

}  // namespace
}  // namespace kettlebay::testing
