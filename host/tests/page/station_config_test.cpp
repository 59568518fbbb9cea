// The station configuration: read once at start through the bridge, and the
// link it names, against a WebSocket server on 127.0.0.1.
#include <fstream>
#include <iterator>

#include "page_fixture.h"
#include "page_json.h"
#include "read_file.h"
#include "station_screen.h"
#include "test_paths.h"
#include "ws_test_server.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class StationConfig : public PageTest {
 protected:
  std::string port() const { return std::to_string(server_.port()); }
  // Starts the page and gives it time to read the file and open its link.
  void startWith(const std::string& config) {
    writeStationConfig(config);
    loadPage();
    ASSERT_TRUE(waitUntil("until the server takes the page's link",
                          [&] { return !server_.links().empty(); }));
  }
  WsTestServer server_;
};

// The page and the host each read the station configuration and name the
// values of its settings; they read one file and name each value alike.
TEST_F(StationConfig, ThePageAndTheHostReadOnePathAndNameEveryValueAlike) {
  loadPage();
  EXPECT_EQ(eval("return (await import('/station-config.js')).CONFIG_PATH"), kStationConfigPath);
  const char* values[] = {"null",
                          "true",
                          "false",
                          "0",
                          "5",
                          "-12",
                          "1.5",
                          "1e400",
                          "-1e400",
                          "\"a\"",
                          "\"\\u00e9 \\\"q\\\"\"",
                          "[]",
                          "[1]",
                          "{}",
                          "{\"a\": 1}"};
  for (const char* text : values) {
    SCOPED_TRACE(text);
    EXPECT_EQ(eval(std::string("return (await import('/station-config.js')).describe(JSON.parse(") +
                   nlohmann::json(text).dump() + "))"),
              describe_json_type(parse_page_json(text)));
  }
}

TEST_F(StationConfig, TheShippedConfigurationOpensTheLinkAtTheRootPath) {
  std::ifstream shipped(KETTLEBAY_PAGE_DIR "/config.json");
  const std::string text{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
  ASSERT_NE(text.find("\"8080\""), std::string::npos);
  startWith(replace_all(text, "\"8080\"", "\"" + port() + "\""));
  ASSERT_EQ(server_.links().size(), 1u);
  EXPECT_EQ(server_.links()[0]->path, "/");
  EXPECT_EQ(server_.links()[0]->query, "type=kvs&id=1");
  EXPECT_EQ(eval("return [server, socket.url]"),
            json({"127.0.0.1", "ws://127.0.0.1:" + port() + "/?type=kvs&id=1"}));
  // The parsed configuration goes to the console as a plain entry.
  EXPECT_EQ(consoleLines()[0][0], "log");
  EXPECT_NE(consoleLines()[0][1].get<std::string>().find("\"KVSNum\":1"), std::string::npos);
}

TEST_F(StationConfig, NumbersAndTextsGiveTheSameLink) {
  // In another order, with extra members, without ServerFSPort.
  startWith(R"({"ServerWSPort": )" + port() +
            R"(, "Extra": [1], "KVSNum": "7", "ServerIP": "127.0.0.1"})");
  ASSERT_EQ(server_.links().size(), 1u);
  EXPECT_EQ(server_.links()[0]->query, "type=kvs&id=7");
  EXPECT_EQ(eval("return socket.url"), "ws://127.0.0.1:" + port() + "/?type=kvs&id=7");
}

struct UnusableCase {
  const char* name;
  const char* file;    // null: no file at all
  const char* logged;  // start of the console line, or null for none of the page's own
};

const UnusableCase kUnusable[] = {
    {"missing", nullptr, "Failed to read file: No such file or directory (os error 2)"},
    {"byte order mark", "\xEF\xBB\xBF{\"KVSNum\": 1}", "Failed to read file: SyntaxError"},
    {"not JSON", "{\"KVSNum\": 1,}", "Failed to read file: SyntaxError"},
    {"not UTF-8", "{\"ServerIP\": \"\xFF\"}",
     "Failed to read file: stream did not contain valid UTF-8"},
    {"not an object", "null", nullptr},
    {"a number", "5", nullptr},
    {"no port", "{\"KVSNum\": 1, \"ServerIP\": \"127.0.0.1\"}", nullptr},
    {"port out of range", "{\"KVSNum\": 1, \"ServerIP\": \"127.0.0.1\", \"ServerWSPort\": 70000}",
     nullptr},
    {"empty address", "{\"KVSNum\": 1, \"ServerIP\": \"\", \"ServerWSPort\": 8080}", nullptr},
    {"a list", "[1, 2]", nullptr},
};

class UnusableFile : public StationConfig, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableFile, OpensNoLinkAndTheClockRunsOn) {
  const UnusableCase& c = GetParam();
  useControlledClock(kUtcNoon);
  if (c.file) writeStationConfig(c.file);
  loadPage();
  // The page tells the host it is up once it has read its configuration,
  // and asks the host for its link right after, with no wait: once two more
  // answers of the host's have come, a link the page would open is opened.
  ASSERT_TRUE(waitUntil("until the page is up", [&] { return aliveHeard_ > 0; }));
  eval(
      "await hostBridge.invoke('station.link_end_reason', {}); "
      "await hostBridge.invoke('station.link_end_reason', {});");
  EXPECT_TRUE(server_.links().empty());
  EXPECT_EQ(eval("return socket"), nullptr);
  const std::vector<std::string> errors = consoleErrors();
  if (c.logged) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.logged, 0), 0u) << errors[0];
  } else {
    EXPECT_TRUE(errors.empty()) << errors[0];
  }
  // The clock and the footer keep running, offline.
  const json before = eval("return clock.textContent");
  tick(2000);
  EXPECT_NE(eval("return clock.textContent"), before);
  EXPECT_EQ(eval("return statusLight.textContent"), "PRODUCTION IS OFFLINE");
  EXPECT_EQ(uncaughtErrors(), json::array());
}

INSTANTIATE_TEST_SUITE_P(StationConfig, UnusableFile, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return test_case_name(info.param.name); });

}  // namespace
}  // namespace kettlebay::testing
