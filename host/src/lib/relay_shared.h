// What the link relay's connections share with the relay, and how each of
// them is kept alive: by the asynchronous operations it has pending.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gobject_ptr.h"

namespace kettlebay {

// The one destination, the client that reaches it, why the server's side of
// the last link failed, and the relay's closing, which ends every
// connection. Held by the relay and by each of its connections, so that a
// connection never reaches back into a relay that is gone.
struct RelayShared {
  GObjectPtr<GSocketClient> client;
  std::string allowed_host;
  uint16_t allowed_port = 0;
  std::string end_reason;
  GObjectPtr<GCancellable> closing{g_cancellable_new()};
};

// A pending operation's hold on the object it runs for, as the operation's
// user data: an object lives as long as one of its operations is pending,
// and ends with the last. take_hold() in the callback gives it back.
template <typename T>
gpointer hold(const std::shared_ptr<T>& object) {
  return new std::shared_ptr<T>(object);
}

template <typename T>
std::shared_ptr<T> take_hold(gpointer held) {
  const std::unique_ptr<std::shared_ptr<T>> holder(static_cast<std::shared_ptr<T>*>(held));
  return std::move(*holder);
}

// A cancellable of a connection's own that the relay's closing cancels too;
// the tie ends with it.
class TiedCancellable {
 public:
  explicit TiedCancellable(GCancellable* closing);
  ~TiedCancellable();
  TiedCancellable(const TiedCancellable&) = delete;
  TiedCancellable& operator=(const TiedCancellable&) = delete;

  GCancellable* get() const { return own_.get(); }
  void cancel() const { g_cancellable_cancel(own_.get()); }

 private:
  GObjectPtr<GCancellable> closing_;
  GObjectPtr<GCancellable> own_{g_cancellable_new()};
  gulong tie_ = 0;
};

// Relays the engine's connection `accepted`: its SOCKS5 handshake, then,
// once the server is reached, the link both ways.
void relay_connection(const std::shared_ptr<RelayShared>& shared, GSocketConnection* accepted);

// The link between the engine's side and the server's, once both are there.
void relay_link(const std::shared_ptr<RelayShared>& shared, GObjectPtr<GSocketConnection> client,
                GObjectPtr<GSocketConnection> upstream);

// Closes a side of a connection now, not at its last unref, which a pending
// task may still hold: its peer must see it end.
inline void close_now(GSocketConnection* connection) {
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
}

}  // namespace kettlebay
