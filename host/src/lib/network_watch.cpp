#include "network_watch.h"

#include <glib-unix.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "app_web_view.h"
#include "file_descriptor.h"

namespace kettlebay {
namespace {

// The kernel's own announcements rather than GNetworkMonitor's: that one
// follows routes only, and a cable plugged back in changes no route, just
// the link's carrier.
constexpr unsigned kGroups =
    RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;

struct Watch {
  WebKitWebView* view;
  FileDescriptor socket;
  guint source = 0;
};

gboolean on_readable(gint fd, GIOCondition, gpointer watch_ptr) {
  // What changed does not matter, only that something did: the page waits
  // for a burst to settle before it tries. A queue that overflowed
  // (ENOBUFS) was a change too.
  char buffer[8192];
  for (;;) {
    const ssize_t read = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (read > 0 || (read < 0 && errno == ENOBUFS)) continue;
    break;
  }
  dispatch_page_event(static_cast<Watch*>(watch_ptr)->view, kNetworkChangedEvent);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void forward_network_changes(WebKitWebView* view) {
  auto watch = std::unique_ptr<Watch>(new Watch{
      view,
      FileDescriptor(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE))});
  if (watch->socket.get() < 0) return;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kGroups;
  // Without it the backoff alone brings the link back.
  if (bind(watch->socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
  watch->source = g_unix_fd_add(watch->socket.get(), G_IO_IN, on_readable, watch.get());
  // The watch, and its socket, go with the view.
  g_object_weak_ref(
      G_OBJECT(view),
      [](gpointer watch_ptr, GObject*) {
        auto* watch = static_cast<Watch*>(watch_ptr);
        g_source_remove(watch->source);
        delete watch;
      },
      watch.release());
}

}  // namespace kettlebay
