// One of the relay's connections once linked: the engine's side and the
// server's, a pump each way, and why the server's side ended.
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <memory>
#include <string>

#include "engine_handshake.h"
#include "link_relay.h"
#include "relay_shared.h"
#include "server_frames.h"

namespace kettlebay {
namespace {

// Keepalive probes start after this much silence, one every interval; the
// silence limit (TCP_USER_TIMEOUT) then ends the connection, also when data
// it sent goes unacknowledged. A frame sent late in a silence starts the
// limit again, so a dead link is noticed within about twice the limit.
constexpr int kKeepaliveIdleSeconds = 5;
constexpr int kKeepaliveIntervalSeconds = 2;
constexpr int kKeepaliveProbes = kSilenceLimitSeconds / kKeepaliveIntervalSeconds;

void set_tcp_option(GSocket* socket, int option, int value) {
  // A refused option leaves a working link, only without that safeguard.
  g_socket_set_option(socket, IPPROTO_TCP, option, value, nullptr);
}

// Both directions until either ends, each through a buffer of a fixed size:
// the engine's to the server, its handshake without the offer of
// compression and then as it comes; the server's looked at on its way. The
// first direction to end ends the other; the link ends with the last.
class RelayLink : public std::enable_shared_from_this<RelayLink> {
 public:
  RelayLink(std::shared_ptr<RelayShared> shared, GObjectPtr<GSocketConnection> client,
            GObjectPtr<GSocketConnection> upstream)
      : shared_(std::move(shared)),
        client_(std::move(client)),
        upstream_(std::move(upstream)),
        cancellable_(shared_->closing.get()) {
    GSocket* socket = g_socket_connection_get_socket(upstream_.get());
    g_socket_set_keepalive(socket, TRUE);
    set_tcp_option(socket, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    set_tcp_option(socket, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    set_tcp_option(socket, TCP_KEEPCNT, kKeepaliveProbes);
    set_tcp_option(socket, TCP_USER_TIMEOUT, kSilenceLimitSeconds * 1000);
    set_tcp_option(socket, TCP_NODELAY, 1);
    shared_->end_reason.clear();
  }

  ~RelayLink() {
    close_now(client_.get());
    close_now(upstream_.get());
  }

  void start() {
    read_engine_handshake();
    read_server();
  }

 private:
  static GInputStream* input(GSocketConnection* connection) {
    return g_io_stream_get_input_stream(G_IO_STREAM(connection));
  }
  static GOutputStream* output(GSocketConnection* connection) {
    return g_io_stream_get_output_stream(G_IO_STREAM(connection));
  }

  void read(GSocketConnection* from, char* into, size_t size, GAsyncReadyCallback done) {
    g_input_stream_read_async(input(from), into, size, G_PRIORITY_DEFAULT, cancellable_.get(), done,
                              hold(shared_from_this()));
  }

  // The bytes that a read brought; at the end of its direction, or a
  // failure, none: the direction has ended then.
  gssize finish_read(GObject* stream, GAsyncResult* result) {
    GError* error = nullptr;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (count <= 0) direction_ended(error);
    return count;
  }

  void read_engine_handshake() {
    read(client_.get(), from_engine_, sizeof from_engine_, on_engine_read);
  }

  static void on_engine_read(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<RelayLink>(held);
    const gssize count = self->finish_read(stream, result);
    if (count <= 0) return;
    self->to_server_ =
        self->engine_handshake_.feed({self->from_engine_, static_cast<size_t>(count)});
    if (self->to_server_.empty()) {
      self->read_engine_handshake();
      return;
    }
    g_output_stream_write_all_async(output(self->upstream_.get()), self->to_server_.data(),
                                    self->to_server_.size(), G_PRIORITY_DEFAULT,
                                    self->cancellable_.get(), on_handshake_written, hold(self));
  }

  static void on_handshake_written(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<RelayLink>(held);
    GError* error = nullptr;
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error)) {
      self->direction_ended(error);
      return;
    }
    if (!self->engine_handshake_.done()) {
      self->read_engine_handshake();
      return;
    }
    std::string().swap(self->to_server_);
    g_output_stream_splice_async(output(self->upstream_.get()), input(self->client_.get()),
                                 G_OUTPUT_STREAM_SPLICE_NONE, G_PRIORITY_DEFAULT,
                                 self->cancellable_.get(), on_engine_done, hold(self));
  }

  static void on_engine_done(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<RelayLink>(held);
    GError* error = nullptr;
    g_output_stream_splice_finish(G_OUTPUT_STREAM(stream), result, &error);
    self->direction_ended(error);
  }

  void read_server() { read(upstream_.get(), from_server_, sizeof from_server_, on_server_read); }

  static void on_server_read(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<RelayLink>(held);
    const gssize count = self->finish_read(stream, result);
    if (count <= 0) return;
    // The engine is told nothing when it refuses what the server sent: the
    // relay says why, for the report of the link's end.
    const bool was_fine = self->server_frames_.problem().empty();
    if (!self->server_frames_.feed({self->from_server_, static_cast<size_t>(count)}) && was_fine)
      self->shared_->end_reason = self->server_frames_.problem();
    g_output_stream_write_all_async(output(self->client_.get()), self->from_server_,
                                    static_cast<size_t>(count), G_PRIORITY_DEFAULT,
                                    self->cancellable_.get(), on_engine_written, hold(self));
  }

  static void on_engine_written(GObject* stream, GAsyncResult* result, gpointer held) {
    const auto self = take_hold<RelayLink>(held);
    GError* error = nullptr;
    if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error))
      self->read_server();
    else
      self->direction_ended(error);
  }

  void direction_ended(GError* raw_error) {
    const GErrorPtr error(raw_error);
    // Only the server's side can go silent: the engine's is on this machine.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
      shared_->end_reason =
          "no answer from the server for " + std::to_string(kSilenceLimitSeconds) + " s";
    cancellable_.cancel();
  }

  const std::shared_ptr<RelayShared> shared_;
  const GObjectPtr<GSocketConnection> client_;
  const GObjectPtr<GSocketConnection> upstream_;
  TiedCancellable cancellable_;
  char from_engine_[4 * 1024];
  EngineHandshake engine_handshake_;
  std::string to_server_;
  char from_server_[16 * 1024];
  ServerFrames server_frames_;
};

}  // namespace

void relay_link(const std::shared_ptr<RelayShared>& shared, GObjectPtr<GSocketConnection> client,
                GObjectPtr<GSocketConnection> upstream) {
  std::make_shared<RelayLink>(shared, std::move(client), std::move(upstream))->start();
}

}  // namespace kettlebay
