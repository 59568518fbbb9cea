// The station's settings read again in place, as the host asks on SIGHUP:
// the board takes the new ones at once, on the link it had, with its
// selection, its marks and its kept serves; a file that cannot be used
// keeps the running settings, and a member that cannot be used its running
// value, each said in one line.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

class Reload : public LinkedPage {
 protected:
  // Writes the station configuration with `more` members, asks the page to
  // read it again and waits until it has told the host it did.
  void reloadWith(const std::string& more) {
    writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                       std::to_string(server_.port()) + (more.empty() ? "" : ", " + more) + "}");
    reloadFile();
  }
  void reloadFile() {
    const int heard = aliveHeard_;
    eval("window.dispatchEvent(new Event('kettlebay-reload'))");
    ASSERT_TRUE(waitUntil("until the page has told the host it read its settings again",
                          [&] { return aliveHeard_ > heard; }));
    ASSERT_TRUE(waitForPage("true"));
  }
  // What the board shows of the settings: the look, the late marks, the
  // flagged labels, the selection, the link and the serves kept.
  json board() {
    return eval(R"js(return {clear: document.body.classList.contains('look-clear'),
        late: ordersContainer.querySelectorAll('.order-card.late').length,
        labels: [...ordersContainer.querySelectorAll('.highlight-label')].map(l => l.textContent),
        selected: orders[selectedIndex].orderId, pending: pendingServes.length};)js");
  }
};

TEST_F(Reload, TheNewSettingsShowAtOnceOnTheLinkTheBoardHad) {
  startLinked(kLocalNoon, R"("LateAfterSeconds": 300)");
  snapshot(eval(R"js(return [1, 2, 3].map(n => record({num: n, elapsed: 120000, running: true,
      items: {Satay: [['no peanut']], Tea: [[]]}, status: 'Total'})))js"));
  // The selection on the third.
  eval("press('ArrowRight'); press('ArrowRight')");
  const size_t links = server_.links().size();
  EXPECT_EQ(board(), json::parse(R"({"clear": false, "late": 0, "labels": [], "selected": "h3",
                                     "pending": 0})"));
  reloadWith(R"("LateAfterSeconds": 60, "Look": "clear",
                "Highlight": [{"label": "ALLERGY", "words": ["peanut"]}])");
  EXPECT_EQ(board(), json::parse(R"({"clear": true, "late": 3,
                                     "labels": ["ALLERGY", "ALLERGY", "ALLERGY"], "selected": "h3",
                                     "pending": 0})"));
  EXPECT_EQ(server_.links().size(), links) << "a new link for settings that name the same server";
  EXPECT_EQ(uncaughtErrors(), json::array());
}

TEST_F(Reload, AFileThatCannotBeUsedKeepsTheRunningSettingsAndABadMemberItsRunningValue) {
  startLinked(kLocalNoon, R"("LateAfterSeconds": 60, "Look": "clear")");
  snapshot(
      eval(R"js(return [record({num: 1, elapsed: 90000, running: true, items: {Tea: [[]]}})])js"));
  const json before = board();
  ASSERT_TRUE(before["clear"]);
  const struct {
    const char* what;
    std::string file;
    const char* said;
  } cases[] = {
      {"not JSON", "{\"KVSNum\": ", "cannot be read again: SyntaxError"},
      {"not an object", "[1, 2]", "not a JSON object; the running settings stay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeStationConfig(c.file);
    reloadFile();
    EXPECT_EQ(board(), before);
    const std::vector<std::string> errors = consoleErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(c.said), std::string::npos) << errors.back();
  }
  // A look that is no look keeps the running one; the threshold changes.
  reloadWith(R"("LateAfterSeconds": 120, "Look": "sepia")");
  EXPECT_EQ(board()["clear"], true);
  EXPECT_EQ(board()["late"], 0);
  EXPECT_EQ(consoleErrors().back(),
            "station configuration ../src/config.json: \"Look\" is string \"sepia\", not "
            "\"classic\" or \"clear\"; the running setting stays");
}

TEST_F(Reload, AnotherServerGetsANewLinkAndTheSameServerKeepsItsOwn) {
  startLinked();
  snapshot(eval(R"js(return [record({num: 1, items: {Tea: [[]]}, status: 'Total'}),
                            record({num: 2, items: {Cake: [[]]}, status: 'Total'})])js"));
  WsTestServer other;
  const size_t links = server_.links().size();
  reloadWith("");
  EXPECT_EQ(server_.links().size(), links) << "the same server: the link stays";
  EXPECT_TRUE(server_.open_link() != nullptr);
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(other.port()) + "}");
  reloadFile();
  ASSERT_TRUE(waitUntil("until the other server holds the page's link",
                        [&] { return other.open_link() != nullptr; }));
  EXPECT_EQ(server_.links().size(), links);
  EXPECT_TRUE(waitForPage("socket && socket.readyState === WebSocket.OPEN"));
}

}  // namespace
}  // namespace kettlebay::testing
