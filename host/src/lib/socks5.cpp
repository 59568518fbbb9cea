/*
 * Reads a SOCKS5 client's two messages from a buffer that may still be growing, judges the
 * destination asked for and builds the reply bytes. The parsers keep no state between calls: on
 * kNeedMore the caller passes the same bytes again from their start with more appended, and on
 * kDone `length` tells where the message ended, with later bytes left unread. The host and port of
 * a finished request are in the form that is_allowed_destination compares.
 */
#include "socks5.h"

#include <gio/gio.h>

#include "gobject_ptr.h"

namespace kettlebay::socks5 {
namespace {

constexpr uint8_t kVersion = 5;
constexpr uint8_t kNoAuthentication = 0;
constexpr uint8_t kConnect = 1;
constexpr uint8_t kIPv4 = 1;
constexpr uint8_t kDomainName = 3;
constexpr uint8_t kIPv6 = 4;

// The cast keeps bytes from 0x80 up positive: a signed char holding 0xC8 would otherwise widen to
// a huge size_t, not to a length of 200.
uint8_t at(std::string_view bytes, size_t index) { return static_cast<uint8_t>(bytes[index]); }

Request bad(Reply code) {
  Request request;
  request.parse = Parse::kBad;
  request.refusal = code;
  return request;
}

std::string address_text(std::string_view raw, GSocketFamily family) {
  // GIO gets no length here and reads 4 or 16 bytes as the family says, so `raw` must hold that
  // many.
  auto address =
      adopt(g_inet_address_new_from_bytes(reinterpret_cast<const guint8*>(raw.data()), family));
  GCharPtr text(g_inet_address_to_string(address.get()));
  return text.get();
}

// An address as GIO reads it, or null for a name.
GObjectPtr<GInetAddress> as_address(const std::string& host) {
  return adopt(g_inet_address_new_from_string(host.c_str()));
}

}  // namespace

Greeting parse_greeting(std::string_view bytes) {
  Greeting greeting;
  if (bytes.empty()) return greeting;
  // Judged on the first byte alone, so a client speaking another version is turned away without
  // waiting for more.
  if (at(bytes, 0) != kVersion) {
    greeting.parse = Parse::kBad;
    return greeting;
  }
  if (bytes.size() < 2) return greeting;
  const size_t methods = at(bytes, 1);
  if (bytes.size() < 2 + methods) return greeting;
  greeting.parse = methods == 0 ? Parse::kBad : Parse::kDone;
  // The bytes 05 02 00 02 give two methods and a length of 4, and the loop finds method 0 at i =
  // 0.
  greeting.length = 2 + methods;
  for (size_t i = 0; i < methods; ++i)
    if (at(bytes, 2 + i) == kNoAuthentication) greeting.offers_no_auth = true;
  return greeting;
}

Request parse_request(std::string_view bytes) {
  // VER CMD RSV ATYP, then the address and the port.
  if (!bytes.empty() && at(bytes, 0) != kVersion) return bad(kGeneralFailure);
  if (bytes.size() < 4) return {};
  if (at(bytes, 1) != kConnect) return bad(kCommandNotSupported);
  if (at(bytes, 2) != 0) return bad(kGeneralFailure);
  size_t address_length = 0;
  size_t address_start = 4;
  switch (at(bytes, 3)) {
    case kIPv4:
      address_length = 4;
      break;
    case kIPv6:
      address_length = 16;
      break;
    case kDomainName:
      if (bytes.size() < 5) return {};
      address_length = at(bytes, 4);
      address_start = 5;
      if (address_length == 0) return bad(kGeneralFailure);
      break;
    default:
      return bad(kAddressTypeNotSupported);
  }
  // The last 2 are the port: IPv4 takes 4 + 4 + 2 = 10 bytes, an 11-character name 5 + 11 + 2 =
  // 18.
  const size_t length = address_start + address_length + 2;
  if (bytes.size() < length) return {};

  Request request;
  const std::string_view raw = bytes.substr(address_start, address_length);
  switch (at(bytes, 3)) {
    case kIPv4:
      request.host = address_text(raw, G_SOCKET_FAMILY_IPV4);
      break;
    case kIPv6:
      request.host = address_text(raw, G_SOCKET_FAMILY_IPV6);
      break;
    default:
      // A name with a NUL or a control character in it names no server.
      for (char c : raw)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return bad(kGeneralFailure);
      request.host.assign(raw);
  }
  // The port comes high byte first: 0x1F 0x90 gives 0x1F00 | 0x90 = 8080.
  request.port = static_cast<uint16_t>(at(bytes, length - 2) << 8 | at(bytes, length - 1));
  request.parse = Parse::kDone;
  request.length = length;
  return request;
}

bool is_allowed_destination(const std::string& host, uint16_t port, const std::string& allowed_host,
                            uint16_t allowed_port) {
  if (allowed_host.empty() || port != allowed_port) return false;
  const auto address = as_address(host);
  const auto allowed_address = as_address(allowed_host);
  if (address || allowed_address)
    return address && allowed_address && g_inet_address_equal(address.get(), allowed_address.get());
  return g_ascii_strcasecmp(host.c_str(), allowed_host.c_str()) == 0;
}

std::string reply(Reply code) {
  // Built from a list of chars because the reply holds zero bytes, at which a C string would end.
  return std::string{
      static_cast<char>(kVersion), static_cast<char>(code), 0, kIPv4, 0, 0, 0, 0, 0, 0};
}

}  // namespace kettlebay::socks5
