/*
 * Ties a page to the test's own WebSocket server. Configuration and clock are set before the page
 * loads; the helpers then wait on the page's view of the link, the server's, or both, so that a
 * test goes on from a settled state.
 */
#include "linked_page.h"

namespace kettlebay::testing {

void LinkedPage::startLinked(const std::string& clock_start, const std::string& more_config) {
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(server_.port()) +
                     (more_config.empty() ? "" : ", " + more_config) + "}");
  useControlledClock(clock_start);
  loadPage();
  waitForLink();
}

void LinkedPage::restartLinked() {
  // Taken before the restart, so that the last wait needs a link beyond those the server had
  // already counted.
  const size_t links = server_.links().size();
  restartWebProcess();
  waitForLink();
  ASSERT_TRUE(waitUntil([&] { return server_.links().size() > links; }));
}

void LinkedPage::waitForLink() {
  ASSERT_TRUE(waitForPage("socket && socket.readyState === WebSocket.OPEN"))
      << "the page's link did not open";
  ASSERT_TRUE(waitUntil([&] { return server_.open_link() != nullptr; }));
}

void LinkedPage::serverSends(const std::string& text) {
  // Read before sending: otherwise the page could handle the message first, and the wait would
  // look for one more.
  const int before = eval("return __observed.messagesHandled").get<int>();
  server_.send(text);
  ASSERT_TRUE(waitForPage("__observed.messagesHandled > " + std::to_string(before)))
      << "the page did not handle: " << text.substr(0, 200);
}

bool LinkedPage::waitForPage(const std::string& condition, int timeout_ms) {
  return waitUntil([&] { return eval("return !!(" + condition + ")") == true; }, timeout_ms);
}

// Ticking moves the page's clock, not the network, so each check gives the connection up to 20 ms
// of real time: at most 601 checks, about 12 s.
bool LinkedPage::tickUntilLinked(size_t links) {
  const bool taken = tickUntil(
      [&] { return waitUntil([&] { return server_.links().size() >= links; }, 20); }, 100, 60000);
  return taken && waitForPage("socket.readyState === WebSocket.OPEN");
}

std::vector<std::string> LinkedPage::received() {
  const WsTestServer::Link* link = server_.links().empty() ? nullptr : server_.links().back().get();
  return link ? link->received : std::vector<std::string>{};
}

}  // namespace kettlebay::testing
