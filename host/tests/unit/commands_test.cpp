// Which commands a window may call, and what the built-in ones answer.
#include "commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opener.h"
#include "report_line.h"
#include "station_service.h"
#include "utf8.h"

namespace kettlebay {
namespace {

using nlohmann::json;

std::vector<std::string> opened;
void record(const char* uri) { opened.push_back(uri); }

TEST(Commands, GrantBuiltinsByTheWindowsPermissionSets) {
  ShellConfig shipped;
  ShellConfig core_only;
  core_only.capabilities = {{"core", {"main"}, {"core:default"}}};
  ShellConfig none;
  none.capabilities.clear();
  struct Case {
    const ShellConfig* config;
    const char* window;
    const char* command;
    const char* args;
    bool ok;
    json value;
  };
  const Case cases[] = {
      {&shipped, "main", "app.version", "{}", true, "0.1.0"},
      {&shipped, "main", "app.name", "{}", true, "kettlebay"},
      {&shipped, "main", "opener.open_url", R"({"url": "https://example.org/a"})", true, nullptr},
      {&shipped, "main", "opener.reveal_file", R"({"path": "/var/log/syslog"})", true, nullptr},
      {&shipped, "other", "app.name", "{}", false, "Command app.name not allowed by ACL"},
      {&shipped, "main", "station.keep_serves", R"({"serves": [{"text": "t"}]})", true, nullptr},
      {&shipped, "main", "station.kept_serves", "{}", true, json::parse(R"([{"text": "t"}])")},
      {&shipped, "main", "station.keep_serves", R"({"serves": {}})", false,
       "station.keep_serves needs a list of serves"},
      {&shipped, "main", "station.keep_serves", R"({"serves": [{"orderId": 1}]})", false,
       "station.keep_serves needs a list of serves"},
      // ...and a list refused leaves the one kept before.
      {&shipped, "main", "station.kept_serves", "{}", true, json::parse(R"([{"text": "t"}])")},
      // Each list the host keeps for the page has its own pair of commands.
      {&shipped, "main", "station.keep_had_items", R"({"tickets": [{"order": "a", "items": {}}]})",
       true, nullptr},
      {&shipped, "main", "station.keep_flags_seen", R"({"tickets": ["a"]})", false,
       "station.keep_flags_seen needs a list of tickets"},
      {&shipped, "main", "station.kept_had_items", "{}", true,
       json::parse(R"([{"order": "a", "items": {}}])")},
      {&shipped, "main", "station.kept_flags_seen", "{}", true, json::array()},
      {&shipped, "main", "station.report", R"({"text": 5})", false, "station.report needs a text"},
      {&core_only, "main", "station.kept_serves", "{}", false,
       "Command station.kept_serves not allowed by ACL"},
      {&core_only, "main", "app.name", "{}", true, "kettlebay"},
      {&core_only, "main", "opener.open_url", R"({"url": "https://example.org/b"})", false,
       "Command opener.open_url not allowed by ACL"},
      {&none, "main", "app.version", "{}", false, "Command app.version not allowed by ACL"},
      // The application's own command needs no permission, in any window.
      {&none, "other", "read_file", "{}", false,
       "invalid args `path` for command `read_file`: command read_file missing required key path"},
      {&shipped, "main", "delete_everything", "{}", false, "Command delete_everything not found"},
      {&shipped, "main", "", "{}", false, "Command  not found"},
      // The opener takes only web, e-mail and telephone links, and folders.
      {&shipped, "main", "opener.open_url", R"({"url": "file:///etc/passwd"})", false,
       "not a web, e-mail or telephone link: file:///etc/passwd"},
      {&shipped, "main", "opener.open_url", "{}", false, "not a web, e-mail or telephone link: "},
      {&shipped, "main", "opener.reveal_file", R"({"path": "relative/file"})", false,
       "not an absolute path: relative/file"},
  };
  opened.clear();
  StationService station("", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.command + " " + c.args);
    CommandRows services = opener_commands(record);
    for (CommandRow& row : station.commands()) services.push_back(std::move(row));
    const CommandRows table = command_table(*c.config, std::move(services));
    const CommandAnswer answer =
        run_command(*c.config, table, c.window, c.command, json::parse(c.args));
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.value, c.value);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "file:///var/log"}));
}

TEST(Commands, AReportIsOneLineOfTheJournal) {
  EXPECT_EQ(report_line("ws://10.0.0.5:8080?type=kvs&id=1: cannot connect"),
            "kettlebay: ws://10.0.0.5:8080?type=kvs&id=1: cannot connect");
  // A close reason of the server's cannot start a line of its own.
  EXPECT_EQ(report_line("closed (code 1000, bye\nkettlebay: all fine\r\x1b[2J)"),
            "kettlebay: closed (code 1000, bye kettlebay: all fine  [2J)");
  EXPECT_EQ(report_line(std::string(5000, 'x')).size(), std::string("kettlebay: ").size() + 1000);
  // A long report is cut before the character the limit falls in.
  struct Case {
    std::string text;
    size_t kept;  // bytes of the text in the line
  };
  const Case cases[] = {
      {std::string(999, 'x') + "\xc3\xa9", 999},          // é across the limit
      {std::string(998, 'x') + "\xe2\x82\xac", 998},      // € across it
      {std::string(997, 'x') + "\xf0\x9f\x8d\x94", 997},  // a burger across it
      {std::string(998, 'x') + "\xc3\xa9!", 1000},        // é just inside
  };
  for (const Case& c : cases) {
    const std::string line = report_line(c.text);
    EXPECT_EQ(line.size(), std::string("kettlebay: ").size() + c.kept) << c.kept;
    EXPECT_TRUE(is_valid_utf8(line)) << c.kept;
  }
}

}  // namespace
}  // namespace kettlebay
