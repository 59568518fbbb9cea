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
    ASSERT_TRUE(eventually([&] { return fs::exists(socket); }, 10000)) << pulse_->output();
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
    ASSERT_TRUE(
        eventually([&] { return fs::exists(recording_) && fs::file_size(recording_) > 0; }, 10000))
        << recorder_->output();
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
  ASSERT_TRUE(screen_shows(
      [](cairo_surface_t* s) { return online(s) && white_in(s, kFirstCard) > 500; }, 20000));
  // The first order's chime has played out, and the page's audio has been
  // idle long enough to rest: the first press finds it as a quiet kitchen
  // does.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  record();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(onsets().empty()) << "sound before any press";

  constexpr int kPresses = 50;
  std::vector<Clock::time_point> presses;
  for (int n = 0; n < kPresses; ++n) {
    presses.push_back(Clock::now());
    x11_.press_chord(window_, {"Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
  }
  const std::vector<Clock::time_point> heard = onsets();
  std::vector<double> delays;
  int silent = 0;
  for (const Clock::time_point press : presses) {
    const auto after =
        std::find_if(heard.begin(), heard.end(), [&](auto at) { return at >= press; });
    const double delay = after == heard.end()
                             ? 1e9
                             : std::chrono::duration<double, std::milli>(*after - press).count();
    if (delay > 800) ++silent;
    delays.push_back(delay);
  }
  std::vector<double> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "refusal after a press, %d presses: first %.0f ms, median %.0f, p90 %.0f, max %.0f ms; %d "
      "silent\n",
      kPresses, delays[0], sorted[kPresses / 2], sorted[kPresses * 9 / 10], sorted.back(), silent);
  // A press whose sound has not begun before the next press is silent.
  EXPECT_EQ(silent, 0);
  EXPECT_LE(delays[0], 800) << "the first press";
}

}  // namespace
}  // namespace kettlebay::testing
