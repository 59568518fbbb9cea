/*
 * Runs a libsoup WebSocket server on IPv4 loopback, keeps the text messages that arrive and sends
 * on the newest link. Each connection gets a Link that stays in links_ after it closes, so its
 * messages can still be counted; a null connection marks it closed. Messages and closings arrive
 * as signals from the main loop, so a test must let the loop run before it looks for them.
 */
#include "ws_test_server.h"

#include <gtest/gtest.h>

#include "gobject_ptr.h"

namespace kettlebay::testing {
namespace {

// Handlers go first because they hold a bare pointer to the Link. The null check lets closing,
// dropping and destruction each call this on the same link.
void forget_connection(WsTestServer::Link* link) {
  if (!link->connection) return;
  g_signal_handlers_disconnect_by_data(link->connection, link);
  g_object_unref(link->connection);
  link->connection = nullptr;
}

}  // namespace

WsTestServer::WsTestServer() { start(); }

WsTestServer::~WsTestServer() {
  // Links let go before the server disconnects, so no "closed" signal reaches a Link being
  // destroyed.
  for (auto& link : links_) forget_connection(link.get());
  if (server_) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
}

void WsTestServer::start() {
  if (server_) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  server_ = soup_server_new(nullptr, nullptr);
  soup_server_add_websocket_handler(server_, nullptr, nullptr, nullptr, on_link, this, nullptr);
  GError* error = nullptr;
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, port_);
  g_object_unref(loopback);
  if (!soup_server_listen(server_, address, SoupServerListenOptions(0), &error)) {
    ADD_FAILURE() << "cannot listen: " << error->message;
    g_error_free(error);
  }
  g_object_unref(address);
  GSList* uris = soup_server_get_uris(server_);
  // The port in use is kept, so a start() after stop() listens where clients already look.
  if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void WsTestServer::stop() {
  close_links(false);
  soup_server_disconnect(server_);
  g_object_unref(server_);
  server_ = nullptr;
}

void WsTestServer::on_link(SoupServer*, SoupServerMessage* message, const char* path,
                           SoupWebsocketConnection* connection, gpointer self_ptr) {
  auto* self = static_cast<WsTestServer*>(self_ptr);
  auto link = std::make_unique<Link>();
  GUri* uri = soup_server_message_get_uri(message);
  link->path = path ? path : "";
  link->query = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  // The link holds its own reference, which forget_connection releases.
  link->connection = SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection));
  g_signal_connect(connection, "message",
                   G_CALLBACK(+[](SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer l) {
                     if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
                     gsize size = 0;
                     const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
                     static_cast<Link*>(l)->received.emplace_back(data, size);
                   }),
                   link.get());
  g_signal_connect(connection, "closed", G_CALLBACK(+[](SoupWebsocketConnection*, gpointer l) {
                     forget_connection(static_cast<Link*>(l));
                   }),
                   link.get());
  // Moving the unique_ptr leaves the Link at its address, so the pointer given to the handlers
  // stays good as links_ grows.
  self->links_.push_back(std::move(link));
  if (self->on_link_opened) self->on_link_opened(*self->links_.back());
}

WsTestServer::Link* WsTestServer::open_link() {
  // Only the newest link counts: if it has closed, the result is null even while an older one is
  // open.
  if (links_.empty() || !links_.back()->connection) return nullptr;
  return links_.back().get();
}

void WsTestServer::send(const std::string& text) {
  Link* link = open_link();
  ASSERT_TRUE(link) << "no open link to send on";
  soup_websocket_connection_send_text(link->connection, text.c_str());
}

void WsTestServer::send_binary(const std::string& bytes) {
  Link* link = open_link();
  ASSERT_TRUE(link) << "no open link to send on";
  soup_websocket_connection_send_binary(link->connection, bytes.data(), bytes.size());
}

void WsTestServer::send_text_bytes(const std::string& bytes) {
  Link* link = open_link();
  ASSERT_TRUE(link) << "no open link to send on";
  // The length comes from the string, so a zero byte does not end the message as it would in
  // send().
  const GBytesPtr message(g_bytes_new(bytes.data(), bytes.size()));
  soup_websocket_connection_send_message(link->connection, SOUP_WEBSOCKET_DATA_TEXT, message.get());
}

void WsTestServer::close_links(bool with_close_frame) {
  for (auto& link : links_) {
    if (!link->connection) continue;
    if (with_close_frame) {
      soup_websocket_connection_close(link->connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    } else {
      // Closing the stream underneath sends no close frame; forgetting the link here makes
      // open_link() return null at once, without waiting for "closed".
      GIOStream* stream = soup_websocket_connection_get_io_stream(link->connection);
      g_io_stream_close(stream, nullptr, nullptr);
      forget_connection(link.get());
    }
  }
}

}  // namespace kettlebay::testing
