// A WebSocket server on 127.0.0.1 inside the test process, on the test's main
// loop, standing in for the production server.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kettlebay::testing {

class WsTestServer {
 public:
  struct Link {
    std::string path;
    std::string query;
    SoupWebsocketConnection* connection = nullptr;  // owned; null once closed
    std::vector<std::string> received;              // text frames, in order
  };

  WsTestServer();  // listens on a free port
  ~WsTestServer();
  WsTestServer(const WsTestServer&) = delete;
  WsTestServer& operator=(const WsTestServer&) = delete;

  int port() const { return port_; }
  // Every link accepted so far, oldest first.
  const std::vector<std::unique_ptr<Link>>& links() const { return links_; }
  // The newest link while it is open, or null.
  Link* open_link();

  void send(const std::string& text);  // on the newest open link
  void send_binary(const std::string& bytes);
  // A text frame holding exactly `bytes`, UTF-8 or not.
  void send_text_bytes(const std::string& bytes);
  void close_links(bool with_close_frame);  // a closing handshake, or the socket torn down
  void stop();                              // refuse new links (and close the open ones)
  void start();                             // listen again on the same port

  // Runs as each link opens, before anything else is sent on it.
  std::function<void(Link&)> on_link_opened;

 private:
  static void on_link(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection*,
                      gpointer);
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace kettlebay::testing
