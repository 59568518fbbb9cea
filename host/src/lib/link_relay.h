// The relay that carries the page's link to the production server. The
// engine offers no way to notice a peer that went silent (no WebSocket ping,
// no TCP keepalive on its sockets), so its ws:// connections go through this
// SOCKS5 relay on the loopback address, whose own socket to the server does:
// when the server stops answering, the relay closes the engine's side and the
// page sees its link end.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "gobject_ptr.h"

namespace kettlebay {

// How long the server may leave the link unanswered, idle or with data in
// flight, before the link counts as dead.
inline constexpr int kSilenceLimitSeconds = 12;

class LinkRelay {
 public:
  // Listens on a port of 127.0.0.1 that the system picks; null if it cannot.
  static std::unique_ptr<LinkRelay> start();
  ~LinkRelay();
  LinkRelay(const LinkRelay&) = delete;
  LinkRelay& operator=(const LinkRelay&) = delete;

  uint16_t port() const { return port_; }

  // The one destination the relay connects to: the production server that
  // the station configuration names. Until it is set, every request is
  // refused.
  void allow(std::string host, uint16_t port);

  // Why the server's side of the last relayed link failed ("no answer from
  // the server for 12 s"), or empty; cleared as it is read.
  std::string take_end_reason();

  struct Connection;

 private:
  LinkRelay() = default;
  friend struct Connection;

  GObjectPtr<GSocketService> service_;
  GObjectPtr<GSocketClient> client_;
  uint16_t port_ = 0;
  std::string allowed_host_;
  uint16_t allowed_port_ = 0;
  std::string end_reason_;
  std::set<Connection*> connections_;
};

// Starts a relay that lives as long as `context`, and sends the context's
// plain-HTTP traffic (the engine looks ws:// up under http) through it;
// everything else stays direct. Returns the relay, or null when none could
// be started: the links then go direct, without the dead-peer check.
LinkRelay* route_links_through_relay(WebKitWebContext* context);

// The relay started for `context`, or null.
LinkRelay* link_relay_of(WebKitWebContext* context);

}  // namespace kettlebay
