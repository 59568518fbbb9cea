// How the display tells a service manager and a restaurant's monitoring how
// it is: whose watchdog it serves, and the health file's text and writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "page_ticks.h"
#include "service_notify.h"
#include "station_metrics.h"
#include "temp_dir.h"

namespace kettlebay {
namespace {

using nlohmann::json;

// The process and its parent are passed in as plain numbers, so each case can play any process
// without touching the environment. The interval is in microseconds, 20000000 being 20 s. With no
// pid given the watchdog is served; with one, it must be this process or its parent, and a pid
// that is not a number refuses the watchdog instead of being ignored.
TEST(ServiceNotify, TheWatchdogIsServedForThisProcessOrTheSupervisionThatStartedIt) {
  // nullptr stands for a variable that is not set, which the cases keep apart from an empty one;
  // nullopt means there is no watchdog to serve.
  struct Case {
    const char* usec;
    const char* pid;
    std::optional<uint64_t> interval;
  };
  // This process is 100; its parent, the supervision script, 99.
  const Case cases[] = {
      {"20000000", nullptr, 20000000},
      {"20000000", "100", 20000000},
      {"20000000", "99", 20000000},
      {"20000000", "7", std::nullopt},  // another service's main process
      {nullptr, nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
      {"0", nullptr, std::nullopt},
      {"-5", nullptr, std::nullopt},
      {"20s", nullptr, std::nullopt},
      {"20000000", "x", std::nullopt},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, so an unset value is named instead.
    SCOPED_TRACE(std::string(c.usec ? c.usec : "(unset)") + " " + (c.pid ? c.pid : "(unset)"));
    EXPECT_EQ(watchdog_interval(c.usec, c.pid, 100, 99), c.interval);
  }
}

TEST(StationMetrics, TheSettingIsAPathAndTheStationItsNumber) {
  // Both readings add to this one list. It is checked to be empty after the first, so the problem
  // compared at the end can only come from the second.
  std::vector<std::string> problems;
  MetricsSettings settings =
      parse_metrics_settings(R"({"KVSNum": 3, "MetricsFile": "/var/x.prom"})", &problems);
  EXPECT_EQ(settings.path, "/var/x.prom");
  // The number 3 becomes the text "3", while a station given as a string, as below, is taken
  // without its quotes.
  EXPECT_EQ(settings.station, "3");
  EXPECT_TRUE(problems.empty());
  settings = parse_metrics_settings(R"({"KVSNum": "grill", "MetricsFile": 5})", &problems);
  // The wrong type costs only its own member: the path stays empty, which means no file, and the
  // station is still read.
  EXPECT_EQ(settings.path, "");
  EXPECT_EQ(settings.station, "grill");
  EXPECT_EQ(
      problems,
      std::vector<std::string>{
          "\"MetricsFile\" is integer `5`, not the path of a file; no health file is written"});
}

// The values of the file's metrics, by name with their labels.
std::vector<std::string> samples(const std::string& text) {
  // Cuts the text at its newlines and keeps the order, leaving out the help and type lines. It
  // relies on the text ending with a newline: that brings at to the size and ends the loop,
  // whereas npos + 1 would wrap round to 0.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    // Searching backwards from position 0 can only match there, so this asks whether the line
    // starts with '#'.
    if (line.rfind('#', 0) != 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TEST(StationMetrics, TheFileSaysWhatThePageToldWhileItIsRecent) {
  // The values go by position: version, station, the page's state, that state's age in seconds,
  // page restarts, times unresponsive, time of writing and late releases. The last counts differ
  // from one another, so two swapped fields would show.
  StationHealth health{"0.1.0",
                       "1",
                       json::parse(R"({"linkOpen": true, "messageAgeSeconds": 2.5,
      "activeOrders": 4, "lateOrders": 1, "warnedOrders": 3, "upcomingOrders": 6, "pendingServes": 2})"),
                       1.5,
                       3,
                       1,
                       1797580000,
                       2};
  const std::string text = metrics_text(health);
  // The message age is 4: the 2.5 s the page told plus the 1.5 s since it told them. The order
  // counts, as whole vectors are compared.
  EXPECT_EQ(samples(text), (std::vector<std::string>{
                               R"(kettlebay_info{version="0.1.0",station="1"} 1)",
                               "kettlebay_link_open 1",
                               "kettlebay_server_message_age_seconds 4",
                               "kettlebay_active_orders 4",
                               "kettlebay_late_orders 1",
                               "kettlebay_warned_orders 3",
                               "kettlebay_upcoming_orders 6",
                               "kettlebay_pending_serves 2",
                               "kettlebay_late_releases_total 2",
                               "kettlebay_page_restarts_total 3",
                               "kettlebay_page_unresponsive_total 1",
                               "kettlebay_metrics_written_timestamp_seconds 1797580000",
                           }));
  // Each metric has its help and its type, once.
  EXPECT_NE(text.find("# TYPE kettlebay_page_restarts_total counter\n"), std::string::npos);
  EXPECT_NE(text.find("# HELP kettlebay_link_open "), std::string::npos);

  // Before the server's first frame, no age; a stale state, or none, is
  // no link and no counts; a station's name is escaped as a label.
  struct Case {
    // Only the samples that depend on the page's state are listed; those every file has are added
    // in the loop below.
    const char* what;
    json state;
    double age;
    std::string station;
    std::vector<std::string> expected;  // the samples after the info
  };
  // A null age gives no age sample, and the warned and upcoming counts, which the first state
  // lacks, give none either. At 16 s the second state is too old: its open link is written as 0
  // and its counts are left out. In the last station's name each quote and backslash gains a
  // backslash.
  const Case cases[] = {
      {"no frame yet",
       json::parse(R"({"linkOpen": false, "messageAgeSeconds": null, "activeOrders": 0,
          "lateOrders": 0, "pendingServes": 0})"),
       0,
       "1",
       {"kettlebay_link_open 0", "kettlebay_active_orders 0", "kettlebay_late_orders 0",
        "kettlebay_pending_serves 0"}},
      {"a state older than 15 s", health.page_state, 16, "1", {"kettlebay_link_open 0"}},
      {"no state yet", json(), 0, R"(a "b"\c)", {"kettlebay_link_open 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The late releases, the last member, are left out here and so take their default, which must
    // come out as 0.
    const std::vector<std::string> got =
        samples(metrics_text({"0.1.0", c.station, c.state, c.age, 0, 0, 5}));
    std::vector<std::string> expected = c.expected;
    // The info line goes in front and the four samples that do not hang on the page go at the end,
    // to match the order of the file.
    expected.insert(expected.begin(),
                    c.station == "1" ? R"(kettlebay_info{version="0.1.0",station="1"} 1)"
                                     : R"(kettlebay_info{version="0.1.0",station="a \"b\"\\c"} 1)");
    for (const char* always :
         {"kettlebay_late_releases_total 0", "kettlebay_page_restarts_total 0",
          "kettlebay_page_unresponsive_total 0", "kettlebay_metrics_written_timestamp_seconds 5"})
      expected.push_back(always);
    EXPECT_EQ(got, expected);
  }
}

// Each page counts its late releases from its start: the display's count
// goes on across a page started again, and a tick without a state, or with
// a count that is no count, changes nothing.
TEST(StationMetrics, LateReleasesAddUpOverThePagesOfOneDisplay) {
  // Declared before the ticks, which hold on to its address, so that it is destroyed after them.
  ServiceNotifier service;
  PageTicks ticks(&service);
  // The total grows by the rise since the last good count. After 2, null and "3" leave both as
  // they are, so the number 3 adds 1 and not 3. Then 0 is below 3, which marks a new page: the
  // total stays 3, and the next 1 makes it 4.
  const std::pair<const char*, double> told[] = {
      {"{}", 0},
      {R"({"lateReleases": 0})", 0},
      {R"({"lateReleases": 2})", 2},
      {"null", 2},
      {R"({"lateReleases": "3"})", 2},
      {R"({"lateReleases": 3})", 3},
      // A new page: it counts from 0 again.
      {R"({"lateReleases": 0})", 3},
      {R"({"lateReleases": 1})", 4},
  };
  for (const auto& [state, total] : told) {
    ticks.heard(json::parse(state));
    EXPECT_EQ(ticks.late_releases(), total) << state;
  }
}

TEST(StationMetrics, TheFileIsWrittenWholeForAnyReaderAndAFolderThatIsNotThereIsSaidOnce) {
  TempDir dir;
  const std::string path = dir.path() + "/kettlebay.prom";
  int asked = 0;
  // The writer gets a callable, not the values, so they can be gathered at the time of writing.
  MetricsWriter writer(path, [&] {
    ++asked;
    return StationHealth{"0.1.0", "1", json(), 0, 0, 0, 1};
  });
  ASSERT_TRUE(writer.write());
  std::ifstream file(path);
  // The extra brackets round the first iterator keep the line from being read as the declaration
  // of a function.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, metrics_text({"0.1.0", "1", json(), 0, 0, 0, 1}));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Unlike the private lists of serves, this file must be readable by others: 0644 lets the owner
  // write and everyone read.
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "the collector runs as a user of its own";

  // The folder is missing on purpose: the writer must report that and not create it.
  MetricsWriter lost(dir.path() + "/gone/kettlebay.prom", [] { return StationHealth{}; });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(lost.write());
  EXPECT_FALSE(lost.write());
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Compared as a whole, so the second failed write must have added nothing.
  EXPECT_EQ(said, "kettlebay: health file " + dir.path() +
                      "/gone/kettlebay.prom: cannot write it: No such file or directory; trying "
                      "again every 10 s\n");
}

// The unit's status line, as `systemctl status` shows the kitchen.
TEST(StationStatus, TheLineSaysTheLinkTheOrdersAndHowLongAgo) {
  // off is how many seconds the link has been down. Ages are rounded, 1.6 to 2 s, but the oldest
  // order's time is cut to whole seconds: 460.9 gives 460, or 7:40. While the link is down, 80 s
  // reads 1:20 and takes the place of the message age. A "yes" is not true, so it reads OFF, and
  // "many" gives no count; with no state at all the line is empty.
  const struct {
    json state;
    std::optional<double> off;
    const char* line;
  } cases[] = {
      {json::parse(R"({"linkOpen": true, "messageAgeSeconds": 1.6, "activeOrders": 12,
                       "lateOrders": 3, "oldestSeconds": 460.9})"),
       std::nullopt,
       "ON \u00b7 12 open \u00b7 3 late \u00b7 oldest 7:40 \u00b7 last message 2 s ago"},
      {json::parse(R"({"linkOpen": false, "messageAgeSeconds": 90, "activeOrders": 2,
                       "lateOrders": 0, "oldestSeconds": 5})"),
       80.0, "OFF \u00b7 2 open \u00b7 0 late \u00b7 oldest 0:05 \u00b7 link down 1:20"},
      {json::parse(R"({"linkOpen": true, "messageAgeSeconds": null, "activeOrders": 0,
                       "lateOrders": 0, "oldestSeconds": null})"),
       std::nullopt, "ON \u00b7 0 open \u00b7 0 late"},
      {json::parse(R"({"linkOpen": "yes", "activeOrders": "many"})"), std::nullopt, "OFF"},
      {json(), std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(status_text(c.state, c.off), c.line) << c.state;
}

// A display that ends leaves its file saying the link is closed; a path
// that is not a regular file (a symlink, a named pipe as a device stands)
// is one line and is never written over.
TEST(StationMetrics, AnEndedDisplayLeavesTheLinkClosedAndOnlyARegularFileIsWritten) {
  TempDir dir;
  const std::string path = dir.path() + "/kettlebay.prom";
  // Opens the file by name each time, so it sees a file that was replaced since the last look.
  const auto read = [](const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const json linked = {{"linkOpen", true}, {"activeOrders", 3}};
  {
    // The writer lives only in this block: its destructor writes the closing file, so the check
    // after the block sees what an ended display leaves.
    MetricsWriter writer(path, [&] { return StationHealth{"0.1.0", "1", linked, 0, 0, 0, 1}; });
    ASSERT_TRUE(writer.write());
    // Shows the link open first, or the closed one found later would prove no change.
    ASSERT_NE(read(path).find("kettlebay_link_open 1\n"), std::string::npos);
  }
  // The same health with an empty state in place of the page's, so the link reads 0 and the three
  // active orders are gone.
  EXPECT_EQ(read(path), metrics_text({"0.1.0", "1", json(), 0, 0, 0, 1}))
      << "the display ended: the link closed, nothing of the page's";

  const std::string target = dir.path() + "/elsewhere.txt", link = dir.path() + "/link.prom",
                    pipe = dir.path() + "/pipe.prom";
  std::ofstream(target) << "kept";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Nobody reads from this pipe, so an ordinary blocking open for writing would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  for (const std::string& odd : {link, pipe}) {
    SCOPED_TRACE(odd);
    ::testing::internal::CaptureStderr();
    {
      // The writer is destroyed before the output is compared, so its last attempt to write must
      // be silent too, and must spare the odd path like the two before it.
      MetricsWriter writer(odd, [&] { return StationHealth{"0.1.0", "1", linked, 0, 0, 0, 1}; });
      EXPECT_FALSE(writer.write());
      EXPECT_FALSE(writer.write());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kettlebay: health file " + odd +
                  ": cannot write it: it is not a regular file (a symlink, a device or a folder), "
                  "and is left as it is; trying again every 10 s\n");
    struct stat info {};
    // lstat looks at the link itself. With stat the symlink would pass for the regular file it
    // points to, and the check would fail.
    ASSERT_EQ(lstat(odd.c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
  }
  // Nothing may have been written through the symlink, neither by the calls nor as the writer
  // ended.
  EXPECT_EQ(read(target), "kept");
}

}  // namespace
}  // namespace kettlebay
