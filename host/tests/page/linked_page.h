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

  // Sends the order update that helpers.js's update() makes of `fields` (a
  // JavaScript object, whose times may count from `t0`: the clock's start,
  // local noon) and waits until the page has handled it.
  void serverSendsUpdate(const std::string& fields);

  // Sends a snapshot of the orders `records` (their list) at noon.
  void snapshot(const nlohmann::json& records) {
    serverSends(nlohmann::json{{"type", "init"}, {"activeOrders", records}, {"currentHour", 12}});
  }

  // Waits, with the suite's patience, until the JavaScript expression
  // `condition` holds in the page; a failure names the expression.
  [[nodiscard]] bool waitForPage(const std::string& condition);

  // Waits in real time until the link the page tried last has closed, as
  // the real socket delivers it; false (the test failed) if it does not.
  [[nodiscard]] bool waitForLinkClosed();

  // The page's delays from each of its next `count` links' close to the try
  // after it, on its own clock: each close waited for in real time, then
  // the clock moved on until the page tries again. The last try is still
  // under way when it returns.
  std::vector<double> retryDelays(int count);

  // Moves the controlled clock on, whenever the link tried last has closed,
  // until the server has taken `links` links in all and the page's link is
  // open; false (the test failed) if that does not happen within a minute
  // of the page's time.
  [[nodiscard]] bool tickUntilLinked(size_t links);

  // What the server has received on the newest link once everything the
  // page sent before now has arrived: the page's link sends a frame of its
  // own last, and the frames before it are returned. A frame the page would
  // send twice is in it, however late the second one comes.
  std::vector<std::string> receivedUpToNow();

  // The frames the server received on the newest link.
  std::vector<std::string> received();

  WsTestServer server_;

 private:
  void waitForLink();
};

}  // namespace kettlebay::testing
