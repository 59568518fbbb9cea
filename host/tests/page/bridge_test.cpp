// hostBridge.invoke in the real page: answers, rejections, order, and calls
// that do not come from the app's own main frame.
#include <fstream>

#include "page_fixture.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// Drives hostBridge.invoke from inside a loaded page and compares how its promise settles with
// exact JSON. The fixture loads the page before each test, and settle folds both outcomes into one
// array, so a rejection is checked the same way as an answer. Tests that read files first write
// them under stationDir(); the opener tests look at openedLinks() only after the page's promises
// have settled.
class Bridge : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    loadPage();
  }
  // Runs invoke and returns ["resolved" | "rejected", type of the value, value].
  json settle(const std::string& call) {
    // Both handlers sit in one then, so a rejection becomes an ordinary value and eval gets an
    // array either way. The text of call is pasted in as JavaScript and must be an expression that
    // gives a promise: an exception thrown by invoke itself would pass both handlers by.
    return eval("return " + call +
                ".then(v => ['resolved', typeof v, v], e => ['rejected', typeof e, e])");
  }
};

TEST_F(Bridge, ResolvesWithTheAnswerAndRejectsWithTheErrorText) {
  std::ofstream(stationDir() + "/note.txt") << "line one\nline two\n";
  struct Case {
    std::string call;
    json expected;
  };
  const Case cases[] = {
      {"hostBridge.invoke('read_file', {path: '../note.txt'})",
       {"resolved", "string", "line one\nline two\n"}},
      {"hostBridge.invoke('read_file', {path: '../missing.txt'})",
       {"rejected", "string", "No such file or directory (os error 2)"}},
      {"hostBridge.invoke('read_file', {path: 5})",
       {"rejected", "string",
        "invalid args `path` for command `read_file`: invalid type: integer `5`, expected a "
        "string"}},
      {"hostBridge.invoke('read_file')",
       {"rejected", "string",
        "invalid args `path` for command `read_file`: command read_file missing required key "
        "path"}},
      {"hostBridge.invoke('read_file', {path: 'a\\u0000b'})",
       {"rejected", "string", "file name contained an unexpected NUL byte"}},
      {"hostBridge.invoke('launch_rockets', {})",
       {"rejected", "string", "Command launch_rockets not found"}},
      {"hostBridge.invoke('app.version')", {"resolved", "string", "0.1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(settle(c.call), c.expected);
  }
  // Arguments that JSON cannot carry are refused with a text as well.
  EXPECT_EQ(settle("hostBridge.invoke('read_file', {path: () => 1})"),
            json({"rejected", "string",
                  "invalid args `path` for command `read_file`: command read_file missing "
                  "required key path"}));
  // The object contains itself, so it cannot be written as JSON. Only the outcome and its type are
  // checked below, not the wording.
  const json cyclic =
      settle("hostBridge.invoke('read_file', (() => { const a = {}; a.a = a; return a; })())");
  EXPECT_EQ(cyclic[0], "rejected");
  EXPECT_EQ(cyclic[1], "string");
  // After a refused command the page still reads files.
  EXPECT_EQ(settle("hostBridge.invoke('read_file', {path: '../note.txt'})")[0], "resolved");
}

TEST_F(Bridge, SettlesAsynchronouslyAndAnswersCallsInOrder) {
  std::ofstream(stationDir() + "/a.txt") << "a";
  std::ofstream(stationDir() + "/b.txt") << "b";
  // The unknown command stands between two reads to show that a refusal keeps its place in the
  // order. Its catch turns the refusal into a value; without it Promise.all would reject and the
  // script would end before returning order.
  const json result = eval(R"(
    const order = [];
    const first = hostBridge.invoke('read_file', {path: '../a.txt'}).then(v => order.push(v));
    const second = hostBridge.invoke('nope').catch(e => order.push(e));
    const third = hostBridge.invoke('read_file', {path: '../b.txt'}).then(v => order.push(v));
    const pendingAtOnce = await Promise.race([first.then(() => 'settled'), 'pending']);
    await Promise.all([first, second, third]);
    return [pendingAtOnce, order];
  )");
  EXPECT_EQ(result, json({"pending", {"a", "Command nope not found", "b"}}));
}

TEST_F(Bridge, OpensWebLinksThroughTheOpenerButNothingElse) {
  EXPECT_EQ(settle("hostBridge.invoke('opener.open_url', {url: 'https://example.org/x'})")[0],
            "resolved");
  EXPECT_EQ(settle("hostBridge.invoke('opener.open_url', {url: 'file:///bin/sh'})")[0], "rejected");
  // Comparing the whole list shows that the web link arrived once and unchanged, and that the
  // refused file: link left no entry.
  EXPECT_EQ(openedLinks(), std::vector<std::string>{"https://example.org/x"});
}

TEST_F(Bridge, RefusesCallsThatDoNotComeThroughTheBridgeOfTheMainFrame) {
  // The page itself, going round the bridge, and a frame of another origin.
  const json answers = eval(R"(
    const channel = window.webkit.messageHandlers.kettlebay;
    const direct = await channel.postMessage(JSON.stringify({command: 'opener.open_url', args: {url: 'https://a.example/'}}))
        .then(() => 'ran', e => 'refused');
    const guessed = await channel.postMessage(JSON.stringify({token: 'guess', command: 'opener.open_url',
                                               args: {url: 'https://b.example/'}}))
        .then(() => 'ran', e => 'refused');
    // A toJSON of the page's sees the arguments, never the call with its token.
    let seen = null;
    Object.prototype.toJSON = function () { seen = seen || Object.keys(this); return this; };
    await hostBridge.invoke('app.name', {});
    delete Object.prototype.toJSON;
    const frame = document.createElement('iframe');
    const fromFrame = new Promise(resolve => addEventListener('message', e => resolve(e.data)));
    frame.src = 'data:text/html,<script>' + encodeURIComponent(`
      const channel = window.webkit && window.webkit.messageHandlers.kettlebay;
      const bridge = typeof hostBridge;
      (channel ? channel.postMessage(JSON.stringify({command: 'opener.open_url', args: {url: 'https://c.example/'}}))
               : Promise.reject('no channel'))
        .then(() => parent.postMessage(['ran', bridge], '*'), () => parent.postMessage(['refused', bridge], '*'));
    `) + '</script>';
    document.body.append(frame);
    const framed = await fromFrame;
    frame.remove();
    return [direct, guessed, framed, Object.keys(hostBridge), JSON.stringify(hostBridge), seen];
  )");
  // A frame without the channel also reports "refused". The last value holds the keys of the first
  // object toJSON saw: the empty arguments give [], where the call itself would have given its own
  // keys.
  EXPECT_EQ(
      answers,
      json({"refused", "refused", {"refused", "undefined"}, {"invoke"}, "{}", json::array()}));
  // The host answers a command once it has carried it out or refused it.
  EXPECT_TRUE(openedLinks().empty());
}

}  // namespace
}  // namespace kettlebay::testing
