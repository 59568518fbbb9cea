// The SOCKS5 handshake of one of the relay's connections: the engine's
// greeting and request, the answers, and the server reached; then the
// connection is linked (relay_link.cpp).
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "relay_shared.h"
#include "socks5.h"

namespace kettlebay {
namespace {

// A client that has not finished its handshake, or a server that has not
// accepted the connection, within this time is given up.
constexpr guint kSetUpSeconds = 10;

class SocksHandshake : public std::enable_shared_from_this<SocksHandshake> {
 public:
  SocksHandshake(std::shared_ptr<RelayShared> shared, GSocketConnection* accepted)
      : shared_(std::move(shared)),
        client_(retain(accepted)),
        cancellable_(shared_->closing.get()) {
    deadline_ = g_timeout_add_seconds(kSetUpSeconds, on_deadline, this);
    g_socket_set_option(g_socket_connection_get_socket(client_.get()), IPPROTO_TCP, TCP_NODELAY, 1,
                        nullptr);
  }

  // The engine's side ends here unless it was linked.
  ~SocksHandshake() {
    if (deadline_) g_source_remove(deadline_);
    if (client_) close_now(client_.get());
  }

  void read_more() {
    if (filled_ == sizeof buffer_) return;  // more than a greeting and a request: no client
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(client_.get())),
                              buffer_ + filled_, sizeof buffer_ - filled_, G_PRIORITY_DEFAULT,
                              cancellable_.get(), on_read, hold(shared_from_this()));
  }

 private:
  static gboolean on_deadline(gpointer self) {
    auto* handshake = static_cast<SocksHandshake*>(self);
    handshake->deadline_ = 0;
    handshake->cancellable_.cancel();
    return G_SOURCE_REMOVE;
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<SocksHandshake>(held);
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (count <= 0) return;
    self->filled_ += static_cast<size_t>(count);
    self->answer();
  }

  // The handshake's answers are a few bytes on a fresh socket, which the
  // kernel takes at once.
  void send(std::string_view bytes) {
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(client_.get())),
                              bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
  }

  void consume(size_t length) {
    std::copy(buffer_ + length, buffer_ + filled_, buffer_);
    filled_ -= length;
  }

  // Answers what has come so far, or reads more; a client refused is left,
  // and ends with this handshake.
  void answer() {
    if (!greeted_) {
      const socks5::Greeting greeting = socks5::parse_greeting({buffer_, filled_});
      if (greeting.parse == socks5::Parse::kNeedMore) return read_more();
      if (greeting.parse == socks5::Parse::kBad || !greeting.offers_no_auth) {
        if (greeting.parse == socks5::Parse::kDone) send("\x05\xff");  // no acceptable method
        return;
      }
      send({"\x05\x00", 2});
      greeted_ = true;
      consume(greeting.length);
    }
    const socks5::Request request = socks5::parse_request({buffer_, filled_});
    if (request.parse == socks5::Parse::kNeedMore) return read_more();
    socks5::Reply refusal = request.refusal;
    // A client speaks only once answered: bytes after the request are not
    // a SOCKS client's.
    const bool well_formed = request.parse == socks5::Parse::kDone && request.length == filled_;
    if (well_formed) {
      refusal = socks5::is_allowed_destination(request.host, request.port, shared_->allowed_host,
                                               shared_->allowed_port)
                    ? socks5::kSucceeded
                    : socks5::kNotAllowed;
    } else if (request.parse == socks5::Parse::kDone) {
      refusal = socks5::kGeneralFailure;
    }
    if (refusal != socks5::kSucceeded) {
      send(socks5::reply(refusal));
      return;
    }
    auto destination = adopt(g_network_address_new(request.host.c_str(), request.port));
    g_socket_client_connect_async(shared_->client.get(), G_SOCKET_CONNECTABLE(destination.get()),
                                  cancellable_.get(), on_connected, hold(shared_from_this()));
    watch_client();
  }

  // While the server is being reached: the engine's side, watched for its
  // end. The engine drops a try it gave up (the page starts a fresh one when
  // the network comes back), and the connection to the server goes with it
  // rather than waiting on the kernel's next attempt. A client says nothing
  // more until it is answered, so anything its side shows before then is its
  // end (or a client that is no SOCKS client).
  void watch_client() {
    client_watch_.reset(
        g_socket_create_source(g_socket_connection_get_socket(client_.get()),
                               static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr));
    g_source_set_callback(client_watch_.get(), G_SOURCE_FUNC(on_client_gone), this, nullptr);
    g_source_attach(client_watch_.get(), nullptr);
  }

  static gboolean on_client_gone(GSocket*, GIOCondition, gpointer self) {
    static_cast<SocksHandshake*>(self)->cancellable_.cancel();
    return G_SOURCE_REMOVE;
  }

  static void on_connected(GObject* client, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<SocksHandshake>(held);
    self->client_watch_.reset();
    GError* raw_error = nullptr;
    auto upstream =
        adopt(g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (!upstream) {
      const bool refused = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED);
      self->send(socks5::reply(refused ? socks5::kConnectionRefused : socks5::kHostUnreachable));
      return;
    }
    self->send(socks5::reply(socks5::kSucceeded));
    relay_link(self->shared_, std::move(self->client_), std::move(upstream));
  }

  const std::shared_ptr<RelayShared> shared_;
  GObjectPtr<GSocketConnection> client_;  // until linked
  TiedCancellable cancellable_;
  guint deadline_ = 0;
  AttachedSourcePtr client_watch_;
  char buffer_[socks5::kMaxGreeting + socks5::kMaxRequest];
  size_t filled_ = 0;
  bool greeted_ = false;
};

}  // namespace

void relay_connection(const std::shared_ptr<RelayShared>& shared, GSocketConnection* accepted) {
  std::make_shared<SocksHandshake>(shared, accepted)->read_more();
}

}  // namespace kettlebay
