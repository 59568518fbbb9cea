/*
 * Drives a page against a WebSocket server owned by the same test, waiting on what the two ends
 * report instead of on fixed delays. The page's end is read by evaluating JavaScript, mostly its
 * `__observed` record of links and handled messages, and the server's end through `server_`. A
 * link has to be open before a test sends anything. Where a retry is awaited, the controlled clock
 * moves only once the last link's close has been seen in real time.
 */
#include "linked_page.h"

#include <algorithm>

namespace kettlebay::testing {

using nlohmann::json;

void LinkedPage::startLinked(const std::string& clock_start, const std::string& more_config) {
  // `more_config` is spliced in as raw JSON members, without braces or a leading comma: `"Look":
  // "clear"` ends the object as `, "Look": "clear"}`.
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(server_.port()) +
                     (more_config.empty() ? "" : ", " + more_config) + "}");
  useControlledClock(clock_start);
  loadPage();
  waitForLink();
}

void LinkedPage::restartLinked() {
  // Counted before the restart, because waitForLink could be satisfied by the old page's link if
  // the server still holds it open.
  const size_t links = server_.links().size();
  restartWebProcess();
  waitForLink();
  ASSERT_TRUE(waitUntil("until the server has taken the new page's link",
                        [&] { return server_.links().size() > links; }));
}

void LinkedPage::waitForLink() {
  ASSERT_TRUE(waitForPage("socket && socket.readyState === WebSocket.OPEN"));
  ASSERT_TRUE(waitUntil("until the server holds the page's link open",
                        [&] { return server_.open_link() != nullptr; }));
}

void LinkedPage::serverSends(const std::string& text) {
  // Read before sending, so a message handled at once still raises the count above it.
  const int before = eval("return __observed.messagesHandled").get<int>();
  server_.send(text);
  ASSERT_TRUE(waitForPage("__observed.messagesHandled > " + std::to_string(before)))
      << "the page did not handle: " << text.substr(0, 200);
}

void LinkedPage::serverSendsUpdate(const std::string& fields) {
  serverSends(
      run("const t0 = " + kLocalNoon + "; return update(" + fields + ")").get<std::string>());
}

bool LinkedPage::waitForPage(const std::string& condition) {
  // `!!` makes a boolean of any truthy result; a number or object would not compare equal to
  // `true`.
  return waitUntil("until the page holds " + condition,
                   [&] { return eval("return !!(" + condition + ")") == true; });
}

bool LinkedPage::waitForLinkClosed() {
  return waitForPage("__observed.linksClosed.at(-1) !== null");
}

std::vector<double> LinkedPage::retryDelays(int count) {
  std::vector<double> delays;
  for (int i = 0; i < count; ++i) {
    if (!waitForLinkClosed()) break;
    // Read before the clock moves, since the next try becomes the new last entry. A close at 5000
    // and a try at 7000 give a delay of 2000.
    const json tries =
        eval("return [__observed.linksOpened.length, __observed.linksClosed.at(-1)]");
    if (!tickUntil(
            "the page trying its link again",
            [&] { return eval("return __observed.linksOpened.length") != tries[0]; }, 100, 40000))
      break;
    delays.push_back(eval("return __observed.linksOpened.at(-1)").get<double>() -
                     tries[1].get<double>());
  }
  return delays;
}

bool LinkedPage::tickUntilLinked(size_t links) {
  // Counts links ever taken, closed ones included: after startLinked, 2 means the first
  // reconnection.
  const auto taken = [&] { return server_.links().size() >= links; };
  while (!taken()) {
    // Whether the try under way is taken or fails is up to the real
    // socket: wait for one or the other before the clock moves.
    if (!waitUntil("until the server takes " + std::to_string(links) +
                       " links or the page's last try ends",
                   [&] {
                     return taken() ||
                            eval("return __observed.linksClosed.at(-1) !== null") == true;
                   }))
      return false;
    if (taken()) break;
    const json tries = eval("return __observed.linksOpened.length");
    if (!tickUntil(
            "the page trying its link again",
            [&] { return eval("return __observed.linksOpened.length") != tries; }, 100, 60000))
      return false;
  }
  return waitForPage("socket.readyState === WebSocket.OPEN");
}

std::vector<std::string> LinkedPage::receivedUpToNow() {
  const std::string marker = R"({"type":"test-marker"})";
  // Kept to notice a reconnection during the wait, after which `back()` is a different link.
  const size_t link = server_.links().size();
  eval("socket.send('" + marker + "')");
  if (!waitUntil("until the server has the page's marker frame", [&] {
        const std::vector<std::string>& frames = server_.links().back()->received;
        return std::find(frames.begin(), frames.end(), marker) != frames.end();
      }))
    return received();
  // Taken out again: the test reads the page's frames alone.
  std::vector<std::string>& frames = server_.links().back()->received;
  EXPECT_EQ(server_.links().size(), link) << "the link changed under the marker";
  // `frames` refers to the server's own record, so a later call cannot mistake this marker for its
  // own.
  frames.erase(std::find(frames.begin(), frames.end(), marker));
  return frames;
}

std::vector<std::string> LinkedPage::received() {
  const WsTestServer::Link* link = server_.links().empty() ? nullptr : server_.links().back().get();
  return link ? link->received : std::vector<std::string>{};
}

}  // namespace kettlebay::testing
