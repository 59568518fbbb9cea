// The SOCKS5 handshake as the link relay speaks it (RFC 1928): the client's
// greeting and its CONNECT request, read from the bytes received so far, and
// whether the destination is the production server. Plain functions, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kettlebay::socks5 {

// The longest greeting (2 + 255 methods) and request (4 + 1 + 255 + 2).
inline constexpr size_t kMaxGreeting = 257;
inline constexpr size_t kMaxRequest = 262;

enum class Parse { kNeedMore, kDone, kBad };

// Reply codes of the relay's answer to a request.
enum Reply : uint8_t {
  kSucceeded = 0x00,
  kGeneralFailure = 0x01,
  kNotAllowed = 0x02,
  kHostUnreachable = 0x04,
  kConnectionRefused = 0x05,
  kCommandNotSupported = 0x07,
  kAddressTypeNotSupported = 0x08,
};

struct Greeting {
  Parse parse = Parse::kNeedMore;
  size_t length = 0;            // bytes the greeting took, once done
  bool offers_no_auth = false;  // method 0, the only one the relay takes
};

// Reads a greeting from the start of `bytes`.
Greeting parse_greeting(std::string_view bytes);

struct Request {
  Parse parse = Parse::kNeedMore;
  size_t length = 0;                // bytes the request took, once done
  Reply refusal = kGeneralFailure;  // why, when bad
  std::string host;                 // a name, or an address as text ("10.0.0.5", "::1")
  uint16_t port = 0;
};

// Reads a CONNECT request from the start of `bytes`. Any other command, an
// unknown address type or a malformed request is bad, with the reply code
// that says so.
Request parse_request(std::string_view bytes);

// Whether `host`:`port` of a request is the server `allowed_host`:
// `allowed_port`. Names compare without regard to case; addresses compare as
// addresses, so that "::1" and "0:0:0:0:0:0:0:1" are one. An empty allowed
// host allows nothing.
bool is_allowed_destination(const std::string& host, uint16_t port, const std::string& allowed_host,
                            uint16_t allowed_port);

// The relay's answer to a request: the code, and a zero IPv4 address and port
// (the client learns nothing of the relay's own socket).
std::string reply(Reply code);

}  // namespace kettlebay::socks5
