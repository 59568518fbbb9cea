/*
 * Fills a 32-byte buffer from the given source, asking again after a short or interrupted read,
 * then spells it out in hex.
 */
#include "random_token.h"

#include <cerrno>

namespace kettlebay {

std::optional<std::string> random_token(RandomSource source) {
  unsigned char bytes[32];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t count = source(bytes + filled, sizeof bytes - filled, 0);
    if (count > 0)
      filled += static_cast<size_t>(count);
    else if (count < 0 && errno != EINTR)
      return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // High half first: 0xa7 becomes "a7".
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

}  // namespace kettlebay
