#include "single_display.h"

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "gobject_ptr.h"

namespace kettlebay {
namespace {

// "[protocol/][host]:number[.screen]" as ":number", with the host kept
// unless it is this machine.
std::string x_display_claim(const std::string& name) {
  std::string rest = name;
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return rest;
  const size_t slash = rest.rfind('/', colon);
  if (slash != std::string::npos) rest.erase(0, slash + 1);
  const size_t host_end = rest.rfind(':');
  std::string host = rest.substr(0, host_end);
  std::string number = rest.substr(host_end + 1);
  number.erase(std::min(number.find('.'), number.size()));
  if (host == "unix" || host == "localhost") host.clear();
  return host + ":" + number;
}

}  // namespace

std::string describe_screen(const Screen& screen) {
  return std::string(screen.wayland ? "the Wayland display " : "the X display ") + screen.name;
}

std::string screen_claim_name(const Screen& screen) {
  if (!screen.wayland) return "kettlebay-display x11 " + x_display_claim(screen.name);
  std::string path = screen.name;
  if (!g_path_is_absolute(path.c_str())) {
    GCharPtr full(g_build_filename(g_get_user_runtime_dir(), path.c_str(), nullptr));
    path = full.get();
  }
  return "kettlebay-display wayland " + path;
}

bool claim_screen(const Screen& screen) {
  const std::string name = screen_claim_name(screen);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace.
  const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // no claim possible: better one window too many than none
  if (bind(fd, reinterpret_cast<sockaddr*>(&address),
           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0)
    return true;  // the descriptor stays open until the process ends
  const int error = errno;
  close(fd);
  return error != EADDRINUSE;
}

}  // namespace kettlebay
