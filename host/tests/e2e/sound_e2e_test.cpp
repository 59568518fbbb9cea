// The display's sounds as a cook hears them: through a PulseAudio server of
// the test's own, its null sink's monitor recorded, and each sound found by
// its energy. The refusal must come at every press, the first included; how
// soon it comes is printed (the goal, 150 ms, is read from the figures: a
// loaded machine must not fail a test for it).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "eventually.h"
#include "kitchen.h"
#include "process.h"

namespace kettlebay::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 8000;  // samples a second, one channel
constexpr int kWindow = 80;  // 10 ms

class Sounds : public Kitchen {
 protected:
  void SetUp() override {
    Kitchen::SetUp();
    if (HasFatalFailure()) return;
    const std::string socket = station_ + "/pulse.sock";
    pulse_ = std::make_unique<Process>(
        std::vector<std::string>{
            "/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--disable-shm=yes", "-F", "/dev/null",
            "--load=module-null-sink sink_name=kitchen",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
        station_);
    ASSERT_TRUE(eventually(
        "until the sound server has its socket", [&] { return fs::exists(socket); },
        WaitOptions{}.explaining([&] { return pulse_->output(); })));
    // The display, and the recorder, play to this server only.
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  }
  void TearDown() override {
    recorder_.reset();
    Kitchen::TearDown();
    pulse_.reset();
    unsetenv("PULSE_SERVER");
  }

  // Records the sink's monitor from now on; returns when the first samples
  // are in, having worked out when the recording's first sample was heard.
  void record() {
    recording_ = station_ + "/kitchen.raw";
    recorder_ = std::make_unique<Process>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec /usr/bin/parec -d kitchen.monitor --format=s16le --rate=" +
                                     std::to_string(kRate) +
                                     " --channels=1 --raw --latency-msec=10 > " + recording_},
        station_);
    ASSERT_TRUE(eventually(
        "until the recording has its first samples",
        [&] { return fs::exists(recording_) && fs::file_size(recording_) > 0; },
        WaitOptions{}.explaining([&] { return recorder_->output(); })));
    first_sample_ =
        Clock::now() - std::chrono::microseconds(fs::file_size(recording_) / 2 * 1000000 / kRate);
  }

  // When each sound in the recording so far began: a 10 ms window above a
  // tenth of the loudest after 100 ms of quiet.
  std::vector<Clock::time_point> onsets() {
    std::ifstream file(recording_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<double> energy;
    for (size_t at = 0; at + kWindow * 2 <= bytes.size(); at += kWindow * 2) {
      double sum = 0;
      for (int i = 0; i < kWindow; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + at + i * 2, 2);
        sum += double(sample) * sample;
      }
      energy.push_back(sum / kWindow);
    }
    const double loudest = energy.empty() ? 0 : *std::max_element(energy.begin(), energy.end());
    std::vector<Clock::time_point> found;
    int quiet = 10;
    for (size_t i = 0; i < energy.size(); ++i) {
      if (energy[i] > loudest / 10 && loudest > 1000) {
        if (quiet >= 10)
          found.push_back(first_sample_ + std::chrono::milliseconds(i * 1000 * kWindow / kRate));
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return found;
  }

  std::unique_ptr<Process> pulse_;
  std::unique_ptr<Process> recorder_;
  std::string recording_;
  Clock::time_point first_sample_;
};

TEST_F(Sounds, TheRefusalIsHeardAtEveryPressTheFirstIncluded) {
  // The one order is still cooking: Serve is refused, with the sound.
  start_simulator(order_line(0, 1, "c1", "Cooking"));
  start_display();
  ASSERT_TRUE(screen_shows("a board with cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500;
  }));
  // The first order's chime has played out, and the page's audio has been
  // idle for seconds: the first press finds it as a quiet kitchen does. The
  // quiet is the test's subject, not a wait for something.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  record();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(onsets().empty()) << "sound before any press";

  // Each press is heard before the next: a press waits for the sound of
  // the one before it to begin, however long a loaded machine takes.
  constexpr int kPresses = 50;
  std::vector<double> delays;
  for (int n = 0; n < kPresses; ++n) {
    const Clock::time_point press = Clock::now();
    x11_.press_chord(window_, {"Return"});
    std::optional<Clock::time_point> heard;
    ASSERT_TRUE(eventually(
        "until press " + std::to_string(n + 1) + "'s refusal is heard",
        [&] {
          for (const Clock::time_point onset : onsets())
            if (onset >= press) return (heard = onset).has_value();
          return false;
        },
        WaitOptions{}.every(20)));
    delays.push_back(std::chrono::duration<double, std::milli>(*heard - press).count());
    // The sound plays out before the next press, so that it starts anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(900) - (Clock::now() - press));
  }
  std::vector<double> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  // How soon is a figure here; bench/ judges it.
  std::printf(
      "refusal after a press, %d presses: first %.0f ms, median %.0f, p90 %.0f, max %.0f ms\n",
      kPresses, delays[0], sorted[kPresses / 2], sorted[kPresses * 9 / 10], sorted.back());
}

}  // namespace
}  // namespace kettlebay::testing
