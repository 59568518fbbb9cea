// A page linked to a WebSocket server of the test's, on 127.0.0.1, with the
// controlled clock: the base of the link and operator-action tests.
#pragma once

#include "page_fixture.h"
#include "ws_test_server.h"

namespace kettlebay::testing {

class LinkedPage : public PageTest {
 protected:
  // Loads the page configured for `server_` and waits until its link is open.
  // `more_config` holds further members of the station configuration.
  void startLinked(const std::string& clock_start = kLocalNoon,
                   const std::string& more_config = "");

  // Ends the web process as a crash does, loads the page again and waits
  // until its link is open.
  void restartLinked();

  // Sends `text` from the server and waits until the page has handled it.
  void serverSends(const std::string& text);
  void serverSends(const nlohmann::json& message) { serverSends(message.dump()); }

  // Sends a snapshot of the orders `records` (their list) at noon.
  void snapshot(const nlohmann::json& records) {
    serverSends(nlohmann::json{{"type", "init"}, {"activeOrders", records}, {"currentHour", 12}});
  }

  // Waits until the JavaScript expression `condition` holds in the page.
  bool waitForPage(const std::string& condition, int timeout_ms = 5000);

  // Moves the controlled clock on until the server has taken `links` links
  // in all and the page's link is open; false if that does not happen
  // within a minute of the page's time.
  bool tickUntilLinked(size_t links);

  // The frames the server received on the newest link.
  std::vector<std::string> received();

  WsTestServer server_;

 private:
  void waitForLink();
};

}  // namespace kettlebay::testing
