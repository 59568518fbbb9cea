// The station's settings the host reads before it opens the window (its
// screen and the developer tools), and the page's scale on a filled screen.
#include "station_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "developer_tools.h"
#include "host_config.h"
#include "page_scale.h"

namespace kettlebay {
namespace {

TEST(StationScreen, FillAndZoomAreTakenOrReportedWithTheirDefaults) {
  struct Case {
    const char* config;
    bool fill;
    // Empty means that no zoom applies, which page_scale then answers by the size of the view.
    std::optional<double> zoom;
    std::vector<std::string> problems;  // a text each problem holds
  };
  // The values are matched exactly: "Fill" with a capital is refused, and so is "2" as a string.
  // Text that is not an object gives the defaults and no problem.
  const Case cases[] = {
      {R"({"KVSNum": 1})", false, {}, {}},
      {R"({"Screen": "window"})", false, {}, {}},
      {R"({"Screen": "fill"})", true, {}, {}},
      {R"({"Screen": "fill", "Zoom": 2})", true, 2.0, {}},
      {R"({"Screen": "fill", "Zoom": 0.5})", true, 0.5, {}},
      {R"({"Screen": "fill", "Zoom": 4})", true, 4.0, {}},
      {R"({"Screen": "Fill"})", false, {}, {"\"Screen\" is string \"Fill\""}},
      {R"({"Screen": true})", false, {}, {"\"Screen\" is boolean `true`"}},
      {R"({"Screen": "fill", "Zoom": 0.4})", true, {}, {"\"Zoom\" is floating point `0.4`"}},
      {R"({"Screen": "fill", "Zoom": 5})", true, {}, {"\"Zoom\" is integer `5`"}},
      {R"({"Screen": "fill", "Zoom": "2"})", true, {}, {"\"Zoom\" is string \"2\""}},
      {R"({"Zoom": 2})", false, {}, {"the fixed window keeps its scale"}},
      {R"({"Screen": "full", "Zoom": -1})", false, {}, {"\"Screen\"", "\"Zoom\""}},
      // A number too large for a double spoils its member only, as in the page.
      {R"({"Screen": "fill", "Zoom": 1e309})",
       true,
       {},
       {"\"Zoom\" is a number too large to hold"}},
      {R"({"Zoom": -1e999, "Keys": {"x": 2e400}, "Screen": "fill"})", true, {}, {"\"Zoom\""}},
      // Not an object: the page reports the file; the window stays fixed.
      {R"(["fill"])", false, {}, {}},
      {"{\"Screen\": \"fill\"", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    std::vector<std::string> problems;
    const StationScreen screen = parse_station_screen(c.config, &problems);
    EXPECT_EQ(screen.fill, c.fill);
    EXPECT_EQ(screen.zoom, c.zoom);
    // Must stop the test here when the counts differ, since the loop below uses one index for both
    // lists.
    ASSERT_EQ(problems.size(), c.problems.size());
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
  }
}

TEST(StationScreen, DeveloperToolsAreOffUnlessTheStationAsksForThem) {
  // A null problem means that nothing may be reported, not merely that the text does not matter.
  struct Case {
    const char* config;
    bool on;
    const char* problem;  // a text the one problem holds, or none
  };
  // Only the boolean true turns the tools on; 1 and "yes" are reported and leave them off. In the
  // last case the member sits in an object inside a list, where it is not looked for.
  const Case cases[] = {
      {R"({"KVSNum": 1})", false, nullptr},
      {R"({"DeveloperTools": true})", true, nullptr},
      {R"({"DeveloperTools": false})", false, nullptr},
      {R"({"DeveloperTools": "yes"})", false,
       "\"DeveloperTools\" is string \"yes\", not true or false"},
      {R"({"DeveloperTools": 1})", false, "\"DeveloperTools\" is integer `1`"},
      {R"([{"DeveloperTools": true}])", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    std::vector<std::string> problems;
    EXPECT_EQ(parse_developer_tools(c.config, &problems), c.on);
    // Ends the test on a wrong count, so that problems[0] below is there to be read.
    ASSERT_EQ(problems.size(), c.problem ? 1u : 0u);
    if (c.problem) {
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

// A view wider than high is scaled by its height over 768, and one higher than wide by its width
// over 1024: 1080 / 768 is 1.40625, and 768 / 1024 is 0.75. A square goes by its height. The
// station's zoom, where there is one, replaces the result whatever the size.
TEST(PageScale, LandscapeByHeightPortraitByWidthOrTheStationsZoom) {
  struct Case {
    int width, height;
    std::optional<double> zoom;
    double scale;
  };
  // 1366x768 stays at 1.0, since extra width does not count in landscape. A view of 0x0 must give
  // 1.0 and not 0.
  const Case cases[] = {
      {1024, 768, {}, 1.0},
      {1920, 1080, {}, 1.40625},
      {1280, 1024, {}, 1024.0 / 768},
      {1366, 768, {}, 1.0},
      {3840, 2160, {}, 2.8125},
      {1080, 1920, {}, 1080.0 / 1024},
      {768, 1024, {}, 0.75},
      {1000, 1000, {}, 1000.0 / 768},
      {1920, 1080, 2.0, 2.0},
      {1, 1, 0.5, 0.5},
      // Before the view has a size.
      {0, 0, {}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Allows for the last bits of rounding, as quotients like 1024 / 768 have no exact double.
    EXPECT_DOUBLE_EQ(page_scale(c.width, c.height, c.zoom), c.scale);
  }
}

// One reading of the file gives every member the host takes, and says each
// problem among them.
TEST(HostConfig, OneReadingGivesTheScreenTheDeveloperToolsAndTheHealthFile) {
  // Shared by both readings; it is checked to be empty after the first, so the three problems
  // counted later all belong to the second.
  std::vector<std::string> problems;
  const HostConfig config = parse_host_config(
      R"({"KVSNum": 4, "Screen": "fill", "Zoom": 2, "DeveloperTools": true,
          "MetricsFile": "/var/lib/x.prom"})",
      &problems);
  EXPECT_TRUE(config.screen.fill);
  EXPECT_EQ(config.screen.zoom, std::optional<double>(2));
  EXPECT_TRUE(config.developer_tools);
  EXPECT_EQ(config.metrics.path, "/var/lib/x.prom");
  EXPECT_EQ(config.metrics.station, "4");
  EXPECT_TRUE(problems.empty());
  // An empty path is reported like a wrong type, whereas leaving MetricsFile out is no problem.
  const HostConfig bad =
      parse_host_config(R"({"Screen": 1, "DeveloperTools": "yes", "MetricsFile": ""})", &problems);
  EXPECT_FALSE(bad.screen.fill);
  EXPECT_FALSE(bad.developer_tools);
  EXPECT_EQ(bad.metrics.path, "");
  // Guards the three lookups below, which also fix the order: screen, developer tools, health
  // file.
  ASSERT_EQ(problems.size(), 3u);
  // rfind from position 0 finds the text only at the very start, so each problem must open with
  // the name of its member.
  EXPECT_EQ(problems[0].rfind("\"Screen\" is ", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("\"DeveloperTools\" is ", 0), 0u) << problems[1];
  EXPECT_EQ(problems[2].rfind("\"MetricsFile\" is ", 0), 0u) << problems[2];
}

}  // namespace
}  // namespace kettlebay
