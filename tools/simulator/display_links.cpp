/*
 * Accepts WebSocket links through libsoup and ties each one to a heap record that names its
 * station. on_link makes the record and sends the first frame, on_message passes text on to the
 * received handler, and on_closed frees the record. Both signal handlers carry the record's bare
 * address, so they have to be disconnected before it is freed. Sending and closing go through
 * connections(), whose extra references keep each connection alive even if its record goes
 * meanwhile.
 */
#include "display_links.h"

#include <algorithm>
#include <cstdio>

#include "printed_lines.h"

namespace simulator {

// The signals go first: a "closed" arriving during teardown would otherwise run on_closed, which
// erases from the list this loop is walking.
DisplayLinks::~DisplayLinks() {
  for (auto& display : displays_) {
    g_signal_handlers_disconnect_by_data(display->connection, display.get());
    g_object_unref(display->connection);
  }
  if (server_) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
}

bool DisplayLinks::listen(const std::string& host, int port) {
  server_ = soup_server_new("server-header", "kettlebay-simulator", nullptr);
  // The null path, origin and protocols set no restriction, so a display may link on any path.
  soup_server_add_websocket_handler(server_, nullptr, nullptr, nullptr, on_link, this, nullptr);
  GInetAddress* address = g_inet_address_new_from_string(host.c_str());
  if (!address) {
    std::fprintf(stderr, "not an address: %s\n", host.c_str());
    return false;
  }
  GSocketAddress* socket_address = g_inet_socket_address_new(address, port);
  g_object_unref(address);
  GError* error = nullptr;
  const bool ok = soup_server_listen(server_, socket_address, SoupServerListenOptions(0), &error);
  g_object_unref(socket_address);
  if (!ok) {
    std::fprintf(stderr, "cannot listen on %s:%d: %s\n", host.c_str(), port, error->message);
    g_error_free(error);
    return false;
  }
  std::printf("%s%s:%d\n", kettlebay::printed::kListening, host.c_str(), port);
  return true;
}

int DisplayLinks::send(const std::string& station, const std::string& text) {
  int count = 0;
  for (SoupWebsocketConnection* connection : connections(&station)) {
    // A link in its closing handshake keeps its record until "closed" fires, and libsoup accepts
    // text only on an open connection.
    if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_send_text(connection, text.c_str());
      ++count;
    }
    g_object_unref(connection);
  }
  return count;
}

// A null `station` selects every display. The caller must unref each entry of the list.
std::vector<SoupWebsocketConnection*> DisplayLinks::connections(const std::string* station) const {
  std::vector<SoupWebsocketConnection*> list;
  for (const auto& display : displays_)
    if (!station || display->station == *station)
      list.push_back(SOUP_WEBSOCKET_CONNECTION(g_object_ref(display->connection)));
  return list;
}

void DisplayLinks::drop_all() {
  for (SoupWebsocketConnection* connection : connections()) {
    // Closing the stream underneath skips the closing handshake, which
    // soup_websocket_connection_close would start.
    g_io_stream_close(soup_websocket_connection_get_io_stream(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
}

void DisplayLinks::close_all(const char* reason) {
  for (SoupWebsocketConnection* connection : connections()) {
    soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, reason);
    g_object_unref(connection);
  }
}

void DisplayLinks::on_link(SoupServer*, SoupServerMessage* message, const char*,
                           SoupWebsocketConnection* connection, gpointer self) {
  auto* links = static_cast<DisplayLinks*>(self);
  // These stand when the query or a parameter is absent: "?type=x&id=2" gives station 2, "?type=x"
  // gives station 1. The type is only printed.
  std::string type = "?", station = "1";
  if (const char* query = g_uri_get_query(soup_server_message_get_uri(message))) {
    if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "type"))) type = value;
      if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "id")))
        station = value;
      g_hash_table_unref(params);
    }
  }
  // The record's own reference, released in on_closed or in the destructor.
  auto display = std::make_unique<Display>(
      Display{links, station, SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection))});
  std::printf("+ station %s: display connected (type %s)\n", station.c_str(), type.c_str());
  g_signal_connect(connection, "message", G_CALLBACK(on_message), display.get());
  g_signal_connect(connection, "closed", G_CALLBACK(on_closed), display.get());
  // Moving the pointer leaves the record where it is, so the address given to the signals stays
  // valid.
  links->displays_.push_back(std::move(display));
  // Every new link gets the station's whole state first.
  soup_websocket_connection_send_text(connection, links->handlers_.opened(station).c_str());
}

void DisplayLinks::on_message(SoupWebsocketConnection*, gint kind, GBytes* bytes,
                              gpointer display_ptr) {
  auto* display = static_cast<Display*>(display_ptr);
  gsize size = 0;
  // The bytes need not end in a NUL, hence the explicit size.
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (kind == SOUP_WEBSOCKET_DATA_TEXT)
    display->links->handlers_.received(display->station, std::string(data, size));
}

void DisplayLinks::on_closed(SoupWebsocketConnection* connection, gpointer display_ptr) {
  auto* display = static_cast<Display*>(display_ptr);
  std::printf("- station %s: display left\n", display->station.c_str());
  // The signal holds the connection while it runs.
  g_signal_handlers_disconnect_by_data(connection, display);
  g_object_unref(connection);
  // Taken before the erase, which frees `display`; nothing may use it afterwards.
  auto& displays = display->links->displays_;
  displays.erase(std::find_if(displays.begin(), displays.end(),
                              [&](const auto& entry) { return entry.get() == display; }));
}

}  // namespace simulator
