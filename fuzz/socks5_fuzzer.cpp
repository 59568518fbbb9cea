// Any bytes a client of the link relay may send: the handshake reader never
// reads past what it was given, takes nothing it cannot stand behind, and a
// request it takes names a destination that the check can compare.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "socks5.h"

using namespace kettlebay::socks5;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Greeting greeting = parse_greeting(bytes);
  if (greeting.parse != Parse::kDone) return 0;
  if (greeting.length > size || greeting.length > kMaxGreeting) std::abort();
  const std::string_view rest = bytes.substr(greeting.length);
  const Request request = parse_request(rest);
  if (request.parse != Parse::kDone) return 0;
  if (request.length > rest.size() || request.length > kMaxRequest || request.host.empty())
    std::abort();
  for (char c : request.host)
    if (static_cast<unsigned char>(c) <= 0x20) std::abort();
  // The only server allowed is the one asked for, whatever its spelling.
  if (!is_allowed_destination(request.host, request.port, request.host, request.port)) std::abort();
  return 0;
}
