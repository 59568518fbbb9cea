// The machine's network, as the page needs to know of it: an offline
// display tries its link again as soon as the network changes (a cable
// plugged back in, an address or a route that appears) instead of waiting
// out its backoff.
#pragma once

#include <webkit2/webkit2.h>

namespace kettlebay {

// The event the page receives on `window` at each change of the network.
inline constexpr const char* kNetworkChangedEvent = "kettlebay-network-changed";

// From now on, for as long as `view` lives, every change of the machine's
// links, addresses and routes is passed to the app's page in `view`.
void forward_network_changes(WebKitWebView* view);

}  // namespace kettlebay
