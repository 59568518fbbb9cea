// What the production server sends the engine on the link, as the relay sees
// it pass: enough of the WebSocket framing (RFC 6455) to notice a stream
// that the engine refuses, and closes the link for without saying why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kettlebay {

class ServerFrames {
 public:
  // Takes the next bytes from the server, from the start of the connection
  // (the handshake's answer first). False once they break a rule the engine
  // holds the server to; problem() then says which, and later bytes are not
  // looked at.
  bool feed(std::string_view bytes);
  const std::string& problem() const { return problem_; }

 private:
  bool fail(const char* problem);
  bool take_header_byte(uint8_t byte);
  void take_payload(std::string_view bytes);

  enum class Stage { kHandshake, kHeader, kPayload, kDone } stage_ = Stage::kHandshake;
  uint32_t handshake_tail_ = 0;  // the last four bytes of the handshake's answer
  uint64_t handshake_length_ = 0;
  uint8_t header_[14] = {};
  size_t header_length_ = 0;
  uint64_t payload_left_ = 0;
  bool frame_final_ = false;
  bool checking_text_ = false;  // the frame's payload is text to check
  bool in_text_message_ = false;
  bool in_compressed_message_ = false;
  // An unfinished UTF-8 sequence: how many bytes it still needs, and the
  // range the next one must lie in.
  int utf8_needed_ = 0;
  uint8_t utf8_low_ = 0x80, utf8_high_ = 0xbf;
  std::string problem_;
};

}  // namespace kettlebay
