// The engine's handshake on its way to the server: its offer of compression
// taken out, everything else as it came, however the bytes arrive.
#include "engine_handshake.h"

#include <gtest/gtest.h>

#include <string>

namespace kettlebay {
namespace {

// Feeds a handshake to a fresh EngineHandshake in pieces of several sizes and joins what comes
// out, which must equal the request without its extension headers, followed by the untouched
// frame. A second test covers headers that outgrow the limit.
const std::string kRequest =
    "GET /?type=kvs&id=1 HTTP/1.1\r\n"
    "Host: 127.0.0.1:8080\r\n"
    "Upgrade: websocket\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n"
    "X-Note: Sec-WebSocket-Extensions: kept, not a header of its own\r\n"
    "sec-websocket-extensions: x-other\r\n"
    "Sec-WebSocket-Version: 13\r\n"
    "\r\n";
// Both extension headers go, whatever their case or value; X-Note stays, as it has the name only
// inside its value.
const std::string kPassed =
    "GET /?type=kvs&id=1 HTTP/1.1\r\n"
    "Host: 127.0.0.1:8080\r\n"
    "Upgrade: websocket\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "X-Note: Sec-WebSocket-Extensions: kept, not a header of its own\r\n"
    "Sec-WebSocket-Version: 13\r\n"
    "\r\n";

TEST(EngineHandshake, TakesOutTheOfferOfCompressionHoweverTheBytesArrive) {
  const std::string frame = "\x81\x85mask!hello";
  for (size_t piece : {kRequest.size() + frame.size(), size_t{1}, size_t{3}, size_t{64}}) {
    SCOPED_TRACE(piece);
    EngineHandshake handshake;
    const std::string bytes = kRequest + frame;
    std::string passed;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const std::string out = handshake.feed(std::string_view(bytes).substr(at, piece));
      // at + piece is the count of bytes fed so far; output may start only with the piece that
      // completes the blank line.
      if (at + piece < kRequest.size()) {
        EXPECT_EQ(out, "") << "passed on before the headers end";
      }
      passed += out;
    }
    EXPECT_TRUE(handshake.done());
    EXPECT_EQ(passed, kPassed + frame);
  }
}

TEST(EngineHandshake, PassesHeadersWithoutAnEndWithinTheLimitAsTheyCame) {
  EngineHandshake handshake;
  // The 16 bytes of the request line put this over kMaxHeaders.
  const std::string endless = "GET / HTTP/1.1\r\n" + std::string(EngineHandshake::kMaxHeaders, 'a');
  EXPECT_EQ(handshake.feed(endless.substr(0, 100)), "");
  // The 100 bytes held back come out first, so nothing is lost.
  EXPECT_EQ(handshake.feed(endless.substr(100)), endless);
  EXPECT_EQ(handshake.feed("Sec-WebSocket-Extensions: x\r\n\r\n"),
            "Sec-WebSocket-Extensions: x\r\n\r\n");
}

}  // namespace
}  // namespace kettlebay
