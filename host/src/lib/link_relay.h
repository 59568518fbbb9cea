// The relay that carries the page's link to the production server. The
// engine offers no way to notice a peer that went silent (no WebSocket ping,
// no TCP keepalive on its sockets), so its ws:// connections go through this
// SOCKS5 relay on the loopback address, whose own socket to the server does:
// when the server stops answering, the relay closes the engine's side and the
// page sees its link end.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gobject_ptr.h"

namespace kettlebay {

struct RelayShared;

// How long the server may leave the link unanswered, idle or with data in
// flight, before the link counts as dead.
inline constexpr int kSilenceLimitSeconds = 12;

class LinkRelay {
 public:
  // Listens on a port of 127.0.0.1 that the system picks; null if it
  // cannot, with the system's reason in `*error`.
  static std::unique_ptr<LinkRelay> start(std::string* error);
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

 private:
  LinkRelay() = default;

  GObjectPtr<GSocketService> service_;
  std::shared_ptr<RelayShared> shared_;
  uint16_t port_ = 0;
};

}  // namespace kettlebay
