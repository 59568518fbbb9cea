// The relay's listener: a port of 127.0.0.1 that takes the engine's
// connections and hands each to its own run (relay_handshake.cpp, then
// relay_link.cpp).
#include "link_relay.h"

#include <memory>
#include <utility>

#include "relay_shared.h"

namespace kettlebay {

std::unique_ptr<LinkRelay> LinkRelay::start(std::string* error) {
  std::unique_ptr<LinkRelay> relay(new LinkRelay);
  relay->shared_ = std::make_shared<RelayShared>();
  relay->service_ = adopt(g_socket_service_new());
  auto loopback = adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  auto address = adopt(g_inet_socket_address_new(loopback.get(), 0));
  GSocketAddress* bound = nullptr;
  GError* raw_error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(relay->service_.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                     &raw_error)) {
    const GErrorPtr failure(raw_error);
    if (error) *error = failure->message;
    return nullptr;
  }
  const auto bound_address = adopt(bound);
  relay->port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound_address.get()));

  relay->shared_->client = adopt(g_socket_client_new());
  // The relay is the proxy: its own connections go straight to the server.
  g_socket_client_set_enable_proxy(relay->shared_->client.get(), FALSE);
  // The listener holds the shared state, not the relay: a connection taken
  // while the relay goes never reaches back into it.
  connect_owning(relay->service_.get(), "incoming",
                 G_CALLBACK(+[](GSocketService*, GSocketConnection* accepted, GObject*,
                                gpointer shared) -> gboolean {
                   relay_connection(*static_cast<std::shared_ptr<RelayShared>*>(shared), accepted);
                   return TRUE;
                 }),
                 std::make_unique<std::shared_ptr<RelayShared>>(relay->shared_));
  return relay;
}

LinkRelay::~LinkRelay() {
  // Every connection ends once cancelled, on its own time.
  g_cancellable_cancel(shared_->closing.get());
  if (service_) {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  }
}

void LinkRelay::allow(std::string host, uint16_t port) {
  shared_->allowed_host = std::move(host);
  shared_->allowed_port = port;
}

std::string LinkRelay::take_end_reason() { return std::exchange(shared_->end_reason, {}); }

}  // namespace kettlebay
