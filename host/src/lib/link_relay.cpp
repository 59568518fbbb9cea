#include "link_relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine_handshake.h"
#include "gobject_ptr.h"
#include "server_frames.h"
#include "socks5.h"

namespace kettlebay {
namespace {

// Keepalive probes start after this much silence, one every interval; the
// silence limit (TCP_USER_TIMEOUT) then ends the connection, also when data
// it sent goes unacknowledged. A frame sent late in a silence starts the
// limit again, so a dead link is noticed within about twice the limit.
constexpr int kKeepaliveIdleSeconds = 5;
constexpr int kKeepaliveIntervalSeconds = 2;
constexpr int kKeepaliveProbes = kSilenceLimitSeconds / kKeepaliveIntervalSeconds;
// A client that has not finished its handshake, or a server that has not
// accepted the connection, within this time is given up.
constexpr guint kSetUpSeconds = 10;
constexpr const char* kRelayKey = "kettlebay-link-relay";

void set_tcp_option(GSocket* socket, int option, int value) {
  // A refused option leaves a working link, only without that safeguard.
  g_socket_set_option(socket, IPPROTO_TCP, option, value, nullptr);
}

}  // namespace

// One client of the relay, from its greeting to the end of its link. It
// frees itself when its last operation ends; at most one is pending at a time.
struct LinkRelay::Connection {
  LinkRelay* relay;  // null once the relay is gone
  GObjectPtr<GSocketConnection> client;
  GObjectPtr<GSocketConnection> upstream;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  char buffer[socks5::kMaxGreeting + socks5::kMaxRequest];
  size_t filled = 0;
  bool greeted = false;
  guint deadline = 0;
  // While the server is being reached: the engine's side, watched for its
  // end. The engine drops a try it gave up (the page starts a fresh one when
  // the network comes back), and the connection to the server goes with it
  // rather than waiting on the kernel's next attempt.
  AttachedSourcePtr client_watch;
  // Once linked: the operations running (the two directions); the engine's
  // handshake on its way; and what the server sends, copied to the engine
  // through a buffer of its own.
  int running = 0;
  char from_engine[4 * 1024];
  EngineHandshake engine_handshake;
  std::string to_server;
  char from_server[16 * 1024];
  ServerFrames server_frames;

  Connection(LinkRelay* owner, GSocketConnection* accepted)
      : relay(owner), client(retain(accepted)) {
    relay->connections_.insert(this);
    deadline = g_timeout_add_seconds(kSetUpSeconds, on_deadline, this);
    set_tcp_option(g_socket_connection_get_socket(client.get()), TCP_NODELAY, 1);
  }

  ~Connection() {
    if (deadline) g_source_remove(deadline);
    if (relay) relay->connections_.erase(this);
    // Closed here, not at the last unref, which a pending task may still
    // hold: the engine must see its side end now.
    g_io_stream_close(G_IO_STREAM(client.get()), nullptr, nullptr);
    if (upstream) g_io_stream_close(G_IO_STREAM(upstream.get()), nullptr, nullptr);
  }

  static gboolean on_deadline(gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    connection->deadline = 0;
    g_cancellable_cancel(connection->cancellable.get());
    return G_SOURCE_REMOVE;
  }

  GInputStream* input(GSocketConnection* connection) {
    return g_io_stream_get_input_stream(G_IO_STREAM(connection));
  }
  GOutputStream* output(GSocketConnection* connection) {
    return g_io_stream_get_output_stream(G_IO_STREAM(connection));
  }

  // The handshake's answers are a few bytes on a fresh socket, which the
  // kernel takes at once.
  void send(std::string_view bytes) {
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(client.get())),
                              bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
  }

  void read_more() {
    if (filled == sizeof buffer) {
      delete this;
      return;
    }
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(client.get())),
                              buffer + filled, sizeof buffer - filled, G_PRIORITY_DEFAULT,
                              cancellable.get(), on_read, this);
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (count <= 0) {
      delete connection;
      return;
    }
    connection->filled += static_cast<size_t>(count);
    connection->handshake();
  }

  void consume(size_t length) {
    std::copy(buffer + length, buffer + filled, buffer);
    filled -= length;
  }

  void handshake() {
    if (!greeted) {
      const socks5::Greeting greeting = socks5::parse_greeting({buffer, filled});
      if (greeting.parse == socks5::Parse::kNeedMore) return read_more();
      if (greeting.parse == socks5::Parse::kBad || !greeting.offers_no_auth) {
        if (greeting.parse == socks5::Parse::kDone) send("\x05\xff");  // no acceptable method
        delete this;
        return;
      }
      send({"\x05\x00", 2});
      greeted = true;
      consume(greeting.length);
    }
    const socks5::Request request = socks5::parse_request({buffer, filled});
    if (request.parse == socks5::Parse::kNeedMore) return read_more();
    socks5::Reply refusal = request.refusal;
    // A client speaks only once answered: bytes after the request are not
    // a SOCKS client's.
    const bool well_formed = request.parse == socks5::Parse::kDone && request.length == filled;
    if (well_formed) {
      refusal = socks5::is_allowed_destination(request.host, request.port, relay->allowed_host_,
                                               relay->allowed_port_)
                    ? socks5::kSucceeded
                    : socks5::kNotAllowed;
    } else if (request.parse == socks5::Parse::kDone) {
      refusal = socks5::kGeneralFailure;
    }
    if (refusal != socks5::kSucceeded) {
      send(socks5::reply(refusal));
      delete this;
      return;
    }
    auto destination = adopt(g_network_address_new(request.host.c_str(), request.port));
    g_socket_client_connect_async(relay->client_.get(), G_SOCKET_CONNECTABLE(destination.get()),
                                  cancellable.get(), on_connected, this);
    watch_client();
  }

  // A client says nothing more until it is answered, so anything the engine's
  // side shows before then is its end (or a client that is no SOCKS client).
  void watch_client() {
    client_watch.reset(g_socket_create_source(
        g_socket_connection_get_socket(client.get()),
        static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr));
    g_source_set_callback(client_watch.get(), G_SOURCE_FUNC(on_client_gone), this, nullptr);
    g_source_attach(client_watch.get(), nullptr);
  }

  static gboolean on_client_gone(GSocket*, GIOCondition, gpointer self) {
    g_cancellable_cancel(static_cast<Connection*>(self)->cancellable.get());
    return G_SOURCE_REMOVE;
  }

  static void on_connected(GObject* client, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    connection->client_watch.reset();
    GError* raw_error = nullptr;
    connection->upstream =
        adopt(g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (!connection->upstream) {
      const bool refused = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED);
      connection->send(
          socks5::reply(refused ? socks5::kConnectionRefused : socks5::kHostUnreachable));
      delete connection;
      return;
    }
    g_source_remove(connection->deadline);
    connection->deadline = 0;
    GSocket* socket = g_socket_connection_get_socket(connection->upstream.get());
    g_socket_set_keepalive(socket, TRUE);
    set_tcp_option(socket, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    set_tcp_option(socket, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    set_tcp_option(socket, TCP_KEEPCNT, kKeepaliveProbes);
    set_tcp_option(socket, TCP_USER_TIMEOUT, kSilenceLimitSeconds * 1000);
    set_tcp_option(socket, TCP_NODELAY, 1);
    connection->send(socks5::reply(socks5::kSucceeded));
    if (connection->relay) connection->relay->end_reason_.clear();
    // Both directions until either ends, each through a buffer of a fixed
    // size: the engine's to the server, its handshake without the offer of
    // compression and then as it comes; the server's looked at on its way.
    connection->running = 2;
    connection->read_engine_handshake();
    connection->read_server();
  }

  // One direction's next read, once linked.
  void read_linked(GSocketConnection* from, char* into, size_t size, GAsyncReadyCallback done) {
    g_input_stream_read_async(input(from), into, size, G_PRIORITY_DEFAULT, cancellable.get(),
                              done, this);
  }

  // The bytes that read brought; at the end of its direction, or a failure,
  // none: the direction has ended then, and the connection may be gone.
  gssize finish_linked_read(GObject* stream, GAsyncResult* result) {
    GError* error = nullptr;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (count <= 0) direction_ended(error);
    return count;
  }

  void read_engine_handshake() {
    read_linked(client.get(), from_engine, sizeof from_engine, on_engine_read);
  }

  static void on_engine_read(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    const gssize count = connection->finish_linked_read(stream, result);
    if (count <= 0) return;
    connection->to_server =
        connection->engine_handshake.feed({connection->from_engine, static_cast<size_t>(count)});
    if (connection->to_server.empty()) {
      connection->read_engine_handshake();
      return;
    }
    g_output_stream_write_all_async(connection->output(connection->upstream.get()),
                                    connection->to_server.data(), connection->to_server.size(),
                                    G_PRIORITY_DEFAULT, connection->cancellable.get(),
                                    on_handshake_written, connection);
  }

  static void on_handshake_written(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    GError* error = nullptr;
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error)) {
      connection->direction_ended(error);
      return;
    }
    if (!connection->engine_handshake.done()) {
      connection->read_engine_handshake();
      return;
    }
    std::string().swap(connection->to_server);
    g_output_stream_splice_async(connection->output(connection->upstream.get()),
                                 connection->input(connection->client.get()),
                                 G_OUTPUT_STREAM_SPLICE_NONE, G_PRIORITY_DEFAULT,
                                 connection->cancellable.get(), on_engine_done, connection);
  }

  static void on_engine_done(GObject* stream, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    g_output_stream_splice_finish(G_OUTPUT_STREAM(stream), result, &error);
    static_cast<Connection*>(self)->direction_ended(error);
  }

  void read_server() { read_linked(upstream.get(), from_server, sizeof from_server, on_server_read); }

  static void on_server_read(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    const gssize count = connection->finish_linked_read(stream, result);
    if (count <= 0) return;
    // The engine is told nothing when it refuses what the server sent: the
    // relay says why, for the report of the link's end.
    const bool was_fine = connection->server_frames.problem().empty();
    if (!connection->server_frames.feed({connection->from_server, static_cast<size_t>(count)}) &&
        was_fine && connection->relay)
      connection->relay->end_reason_ = connection->server_frames.problem();
    g_output_stream_write_all_async(connection->output(connection->client.get()),
                                    connection->from_server, static_cast<size_t>(count),
                                    G_PRIORITY_DEFAULT, connection->cancellable.get(),
                                    on_engine_written, connection);
  }

  static void on_engine_written(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* connection = static_cast<Connection*>(self);
    GError* error = nullptr;
    if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error))
      connection->read_server();
    else
      connection->direction_ended(error);
  }

  // The first direction to end ends the other; the last frees the connection.
  void direction_ended(GError* raw_error) {
    const GErrorPtr error(raw_error);
    // Only the server's side can go silent: the engine's is on this machine.
    if (relay && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
      relay->end_reason_ =
          "no answer from the server for " + std::to_string(kSilenceLimitSeconds) + " s";
    g_cancellable_cancel(cancellable.get());
    if (--running == 0) delete this;
  }
};

std::unique_ptr<LinkRelay> LinkRelay::start() {
  std::unique_ptr<LinkRelay> relay(new LinkRelay);
  relay->service_ = adopt(g_socket_service_new());
  auto loopback = adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  auto address = adopt(g_inet_socket_address_new(loopback.get(), 0));
  GSocketAddress* bound = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(relay->service_.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                     nullptr))
    return nullptr;
  const auto bound_address = adopt(bound);
  relay->port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound_address.get()));

  relay->client_ = adopt(g_socket_client_new());
  // The relay is the proxy: its own connections go straight to the server.
  g_socket_client_set_enable_proxy(relay->client_.get(), FALSE);
  g_signal_connect(relay->service_.get(), "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* accepted, GObject*,
                                  gpointer owner) -> gboolean {
                     (new Connection(static_cast<LinkRelay*>(owner), accepted))->read_more();
                     return TRUE;
                   }),
                   relay.get());
  return relay;
}

LinkRelay::~LinkRelay() {
  // Connections end on their own once cancelled; they must not reach back.
  for (Connection* connection : connections_) {
    connection->relay = nullptr;
    g_cancellable_cancel(connection->cancellable.get());
  }
  if (service_) {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  }
}

void LinkRelay::allow(std::string host, uint16_t port) {
  allowed_host_ = std::move(host);
  allowed_port_ = port;
}

std::string LinkRelay::take_end_reason() { return std::exchange(end_reason_, {}); }

LinkRelay* route_links_through_relay(WebKitWebContext* context) {
  std::unique_ptr<LinkRelay> relay = LinkRelay::start();
  if (!relay) {
    std::fprintf(stderr, "kettlebay: no link relay; a silent server will not be noticed\n");
    return nullptr;
  }
  const std::string proxy = "socks5://127.0.0.1:" + std::to_string(relay->port());
  ProxySettingsPtr settings(webkit_network_proxy_settings_new(nullptr, nullptr));
  // The engine looks ws:// up under http; an entry for ws would be ignored.
  webkit_network_proxy_settings_add_proxy_for_scheme(settings.get(), "http", proxy.c_str());
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
      settings.get());
  LinkRelay* kept = relay.release();
  g_object_set_data_full(G_OBJECT(context), kRelayKey, kept,
                         [](gpointer relay) { delete static_cast<LinkRelay*>(relay); });
  return kept;
}

LinkRelay* link_relay_of(WebKitWebContext* context) {
  return static_cast<LinkRelay*>(g_object_get_data(G_OBJECT(context), kRelayKey));
}

}  // namespace kettlebay
