// The station's health file as a restaurant's monitoring reads it: written
// by the built display beside the simulator, and scraped through Debian's
// node exporter with its textfile collector, on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "eventually.h"
#include "kitchen.h"
#include "page_keeper.h"
#include "process.h"

namespace kettlebay::testing {
namespace {

namespace fs = std::filesystem;

std::string read_all(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The body of http://127.0.0.1:`port``path`, or empty.
std::string http_get(int port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[65536];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  const size_t body = answer.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

// The sample lines of `text` whose metric starts with `prefix`, in order.
std::vector<std::string> samples(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// A sample's value in `text`, as written, or empty.
std::string value_of(const std::string& text, const std::string& metric) {
  for (const std::string& line : samples(text, metric + " ")) return line.substr(metric.size() + 1);
  return {};
}

class Health : public Kitchen {
 protected:
  void SetUp() override {
    Kitchen::SetUp();
    textfiles_ = station_ + "/node-exporter";
    fs::create_directories(textfiles_);
    file_ = textfiles_ + "/kettlebay.prom";
    write_config(server_host_, "\"MetricsFile\": \"" + file_ + "\"");
  }
  // Waits until the file's `metric` reads `value`: the file is written
  // every 10 s, and what it says may take `takes_ms` more to come about.
  [[nodiscard]] bool file_says(const std::string& metric, const std::string& value,
                               int takes_ms = 0) {
    return eventually(
        "until the health file says " + metric + " " + value,
        [&] { return value_of(read_all(file_), metric) == value; },
        WaitOptions{}.takes(10000 + takes_ms).explaining([&] {
          return "the file holds:\n" + read_all(file_) + outputs();
        }));
  }
  std::string textfiles_;
  std::string file_;
};

TEST_F(Health, TheFileSaysTheBoardTheFreezesAndTheLinkAndTheNodeExporterServesIt) {
  std::string orders;
  for (int n = 1; n <= 4; ++n) orders += order_line(0, n, "p" + std::to_string(n), "Total");
  start_simulator(orders);
  // A test of a frozen page among the rest: the keeper's own times.
  keep_the_keepers_times();
  const auto started = std::chrono::steady_clock::now();
  start_display();
  ASSERT_TRUE(screen_shows("a board with cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500;
  }));
  // Written every 10 s, from what the page told in the last 5.
  ASSERT_TRUE(file_says("kettlebay_active_orders", "4"));
  const std::string first = read_all(file_);
  EXPECT_EQ(value_of(first, "kettlebay_link_open"), "1");
  EXPECT_EQ(value_of(first, "kettlebay_pending_serves"), "0");
  EXPECT_EQ(value_of(first, "kettlebay_unsettled_serves"), "0");
  EXPECT_EQ(value_of(first, "kettlebay_page_restarts_total"), "0");
  EXPECT_EQ(samples(first, "kettlebay_info"),
            std::vector<std::string>{R"(kettlebay_info{version="0.1.0",station="1"} 1)"});
  const double age = std::stod(value_of(first, "kettlebay_server_message_age_seconds"));
  EXPECT_GE(age, 0);
  // No older than the display itself.
  EXPECT_LE(age, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

  // The node exporter reads the folder as a restaurant's IT would point it.
  const int port = free_port();
  Process exporter({"/usr/bin/prometheus-node-exporter", "--collector.disable-defaults",
                    "--collector.textfile", "--collector.textfile.directory=" + textfiles_,
                    "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                   station_);
  std::string scraped;
  ASSERT_TRUE(eventually(
      "until the node exporter serves the station's samples",
      [&] {
        scraped = http_get(port, "/metrics");
        return !samples(scraped, "kettlebay_").empty();
      },
      WaitOptions{}.explaining([&] { return exporter.output(); })));
  EXPECT_EQ(value_of(scraped, "node_textfile_scrape_error"), "0") << scraped;
  for (const char* metric : {"kettlebay_link_open", "kettlebay_active_orders",
                             "kettlebay_late_orders", "kettlebay_pending_serves",
                             "kettlebay_page_restarts_total", "kettlebay_page_unresponsive_total"})
    EXPECT_EQ(value_of(scraped, metric), value_of(read_all(file_), metric)) << metric;
  std::printf("scraped through the node exporter:\n");
  for (const std::string& line : samples(scraped, "kettlebay_"))
    std::printf("  %s\n", line.c_str());

  // A frozen page, started again: both counters.
  const pid_t web = child_named(display_->pid(), "WebKitWebProces");
  ASSERT_GT(web, 0);
  kill(web, SIGSTOP);
  const int silent_ms = static_cast<int>(KeeperTimes{}.silent_ms);
  EXPECT_TRUE(file_says("kettlebay_page_unresponsive_total", "1", silent_ms));
  EXPECT_EQ(value_of(read_all(file_), "kettlebay_page_restarts_total"), "1");
  // Back with the board.
  EXPECT_TRUE(file_says("kettlebay_active_orders", "4"));

  // The server goes: the link is down in the file too.
  simulator_->signal(SIGKILL);
  EXPECT_TRUE(file_says("kettlebay_link_open", "0"));

  // The display stops, as systemd stops it: at once the file holds nothing
  // of the page's, so no one reads the station as there.
  ASSERT_NE(value_of(read_all(file_), "kettlebay_active_orders"), "");
  display_->signal(SIGTERM);
  ASSERT_EQ(display_->wait_exit(patience_ms()), std::optional<int>(0)) << outputs();
  const std::string last = read_all(file_);
  EXPECT_EQ(value_of(last, "kettlebay_link_open"), "0") << last;
  EXPECT_EQ(value_of(last, "kettlebay_active_orders"), "") << last;
}

constexpr Pixel kHeaderBlue{0x3b, 0x44, 0x60}, kLateReleaseRed{0xb0, 0x00, 0x00};

// Orders for later from the simulator's scenario: three held (one due
// tomorrow), one that came in past its release, said late once, and one
// released on time 8 s in; a page started again after its web process
// crashed holds the same and says no release late again. The README's
// pictures of a released ticket and of the upcoming list.
TEST_F(Health, OrdersForLaterAreHeldReleasedOnTimeAndALateReleaseIsSaidOnce) {
  start_simulator_with({"--scenario", KETTLEBAY_LATER_SCENARIO});
  start_display();
  // 301, 302 and 303 at once; 307 at its release.
  ASSERT_TRUE(file_says("kettlebay_active_orders", "4", 8000));
  const auto late_lines = [&] { return count_of(outputs(), "order 303 came onto the board 25:0"); };
  const auto counted = [&] {
    const std::string file = read_all(file_);
    return std::vector<std::string>{value_of(file, "kettlebay_upcoming_orders"),
                                    value_of(file, "kettlebay_late_releases_total")};
  };
  EXPECT_EQ(counted(), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(late_lines(), 1) << outputs();
  ASSERT_TRUE(screen_shows("the late release said on its ticket", [](cairo_surface_t* s) {
    return count_pixels(s, kLateReleaseRed, 0, 0, 1024, 768) > 50;
  }));
  std::filesystem::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/released-ticket.png");
  // The list opens over the board: its cards' headers go.
  const int headers = count_pixels(shot_.get(), kHeaderBlue, 0, 0, 1024, 600);
  x11_.press_chord(window_, {"u"});
  ASSERT_TRUE(screen_shows("the upcoming list over the board", [&](cairo_surface_t* s) {
    return count_pixels(s, kHeaderBlue, 0, 0, 1024, 600) < headers / 4;
  }));
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/upcoming-list.png");
  x11_.press_chord(window_, {"Escape"});

  // A crash of the web process: the new page holds and marks the same.
  const pid_t web = child_named(display_->pid(), "WebKitWebProces");
  ASSERT_GT(web, 0);
  kill(web, SIGKILL);
  ASSERT_TRUE(file_says("kettlebay_page_restarts_total", "1"));
  EXPECT_TRUE(file_says("kettlebay_active_orders", "4"));
  EXPECT_EQ(counted(), (std::vector<std::string>{"3", "1"}));
  EXPECT_TRUE(screen_shows("the late release still marked", [](cairo_surface_t* s) {
    return count_pixels(s, kLateReleaseRed, 0, 0, 1024, 768) > 50;
  }));
  EXPECT_EQ(late_lines(), 1) << outputs();
}

}  // namespace
}  // namespace kettlebay::testing
