/*
 * Follows the server's byte stream through the handshake answer, frame headers and payloads,
 * keeping its place between calls so that input may be split at any byte. Headers decide whether a
 * payload is checked as UTF-8, and the check's state outlives a frame because a message may span
 * several. The first broken rule sets the problem text and ends the watching for good.
 */
#include "server_frames.h"

#include <algorithm>

#include "utf8.h"

namespace kettlebay {
namespace {

constexpr uint32_t kEndOfHeaders = 0x0d0a0d0a;  // "\r\n\r\n"
// An answer to the handshake longer than this is not watched at all.
constexpr uint64_t kMaxHandshake = 64 * 1024;

constexpr uint8_t kContinuation = 0x0, kText = 0x1, kBinary = 0x2;

}  // namespace

bool ServerFrames::fail(const char* problem) {
  problem_ = std::string(problem) + "; the engine closes such a link";
  stage_ = Stage::kDone;
  return false;
}

bool ServerFrames::feed(std::string_view bytes) {
  while (!bytes.empty() && stage_ != Stage::kDone) {
    if (stage_ == Stage::kPayload) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(payload_left_, bytes.size()));
      take_payload(bytes.substr(0, take));
      bytes.remove_prefix(take);
      payload_left_ -= take;
      // take_payload() returns nothing; a failure inside it shows only in problem_.
      if (!problem_.empty()) return false;
      if (payload_left_ == 0) {
        stage_ = Stage::kHeader;
        if (checking_text_ && frame_final_ && utf8_needed_ > 0)
          return fail("the server sent a text frame that is not UTF-8");
      }
      continue;
    }
    const uint8_t byte = static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    if (stage_ == Stage::kHandshake) {
      handshake_tail_ = handshake_tail_ << 8 | byte;
      if (handshake_tail_ == kEndOfHeaders) stage_ = Stage::kHeader;
      // Giving up on an overlong answer is no failure: problem_ stays empty, so feed() keeps
      // returning true.
      if (++handshake_length_ > kMaxHandshake) stage_ = Stage::kDone;
    } else if (!take_header_byte(byte)) {
      return false;
    }
  }
  return problem_.empty();
}

// Collects a frame's header; once whole, starts its payload.
bool ServerFrames::take_header_byte(uint8_t byte) {
  header_[header_length_++] = byte;
  if (header_length_ < 2) return true;
  const uint8_t length_code = header_[1] & 0x7f;
  // The second byte's low seven bits are the length itself up to 125; 126 and 127 announce two or
  // eight more length bytes. So 0x81 0x7e 0x01 0x00 needs four header bytes and gives a payload of
  // 256.
  const size_t needed = 2 + (length_code == 126 ? 2 : length_code == 127 ? 8 : 0);
  if (header_[1] & 0x80) return fail("the server sent a masked frame");
  if (header_length_ < needed) return true;

  uint64_t length = length_code;
  if (length_code >= 126) {
    length = 0;
    for (size_t i = 2; i < needed; ++i) length = length << 8 | header_[i];
  }
  header_length_ = 0;
  frame_final_ = header_[0] & 0x80;
  const bool compressed = header_[0] & 0x40;  // permessage-deflate's mark
  const uint8_t opcode = header_[0] & 0x0f;
  if (opcode == kText || opcode == kBinary) {
    in_text_message_ = opcode == kText;
    in_compressed_message_ = compressed;
    utf8_needed_ = 0;
  } else if (opcode != kContinuation) {
    // Only this flag changes: the message's flags and any half-read character stay, so the next
    // continuation resumes where the text stopped.
    checking_text_ = false;  // a control frame, inside a message or not
  }
  if (opcode == kText || opcode == kBinary || opcode == kContinuation) {
    // A compressed message's text can only be checked once inflated, which
    // the relay leaves to the engine.
    checking_text_ = in_text_message_ && !in_compressed_message_;
    // Cleared after checking_text_ is set, so the final frame itself is still checked.
    if (frame_final_) in_text_message_ = false;
  }
  payload_left_ = length;
  stage_ = length > 0 ? Stage::kPayload : Stage::kHeader;
  // An empty frame never enters the payload stage, so a final one must be tested here for a
  // character left unfinished by earlier frames.
  if (length == 0 && checking_text_ && frame_final_ && utf8_needed_ > 0)
    return fail("the server sent a text frame that is not UTF-8");
  return true;
}

// UTF-8 as utf8_lead() has it; a sequence may run on into the message's
// next frame.
void ServerFrames::take_payload(std::string_view bytes) {
  if (!checking_text_) return;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (utf8_needed_ > 0) {
      if (byte < utf8_low_ || byte > utf8_high_) {
        fail("the server sent a text frame that is not UTF-8");
        return;
      }
      --utf8_needed_;
      // Only the byte right after the lead may have a narrower range, such as 0xa0 to 0xbf after
      // 0xe0; the rest take the full one.
      utf8_low_ = 0x80;
      utf8_high_ = 0xbf;
      continue;
    }
    const Utf8Lead lead = utf8_lead(byte);
    if (!lead.valid) {
      fail("the server sent a text frame that is not UTF-8");
      return;
    }
    utf8_needed_ = lead.follow;
    utf8_low_ = lead.low;
    utf8_high_ = lead.high;
  }
}

}  // namespace kettlebay
