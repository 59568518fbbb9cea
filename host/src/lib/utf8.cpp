#include "utf8.h"

namespace kettlebay {
namespace {

// Length of the valid UTF-8 sequence starting at `s[i]`, or 0 when the bytes
// there do not start one. `*invalid` gets the length of the maximal subpart
// to replace (at least 1) when the sequence is invalid.
size_t utf8_sequence(std::string_view s, size_t i, size_t* invalid) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const Utf8Lead lead = utf8_lead(byte(i));
  *invalid = 1;
  if (!lead.valid) return 0;
  const size_t length = static_cast<size_t>(lead.follow) + 1;
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char b = byte(i + k);
    const bool ok = k == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
    *invalid = k + 1;
  }
  return length;
}

}  // namespace

std::string to_utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t invalid;
    const size_t length = utf8_sequence(bytes, i, &invalid);
    if (length) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append(kReplacement);
      i += invalid;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t invalid;
    const size_t length = utf8_sequence(bytes, i, &invalid);
    if (!length) return false;
    i += length;
  }
  return true;
}

}  // namespace kettlebay
