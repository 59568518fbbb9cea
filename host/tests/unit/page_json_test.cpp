// JSON as the page reads it: a number too large for a double is an infinity,
// where the host's parser would refuse the whole text.
#include "page_json.h"

#include <gtest/gtest.h>

#include <limits>

namespace kettlebay {
namespace {

using nlohmann::json;

TEST(PageJson, NumbersTooLargeForADoubleAreInfinitiesAndNothingElseChanges) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    json parsed;
  };
  const Case cases[] = {
      {"[1e309, -1E400, 1e-400, 12, -1.5e3, 0]", json{kInfinity, -kInfinity, 0.0, 12, -1500.0, 0}},
      // Keys and strings are never touched, escaped quotes included.
      {R"({"1e999": "2e999 \" -3e999", "n": [[{"x": 1e400}]]})",
       json{{"1e999", "2e999 \" -3e999"},
            {"n", json::array({json::array({json{{"x", kInfinity}}})})}}},
      {R"({"Zoom": 2.5})", json{{"Zoom", 2.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_page_json(c.text), c.parsed);
  }
  for (const char* broken : {"[1e309", "{\"a\": 1e309,}", "1e309 2", "-", ""}) {
    SCOPED_TRACE(broken);
    EXPECT_TRUE(parse_page_json(broken).is_discarded());
  }
}

}  // namespace
}  // namespace kettlebay
