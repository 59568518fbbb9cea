// UTF-8 checks shared by the app origin (decoded request paths), read_file
// (file contents) and the relay's reader of the server's frames (a text
// frame the engine would refuse). GLib's own are not the same: g_utf8_validate
// refuses a NUL, which a file may hold, and g_utf8_make_valid replaces each
// bad byte, where a maximal invalid subpart must become one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kettlebay {

// UTF-8 as RFC 3629 has it (no overlong forms, no surrogates, nothing above
// U+10FFFF), seen from a sequence's first byte: how many continuation bytes
// follow it, and the range the first of them must lie in; the others lie in
// 0x80-0xBF. A byte that starts no sequence is not `valid`; an ASCII byte is
// followed by none.
struct Utf8Lead {
  bool valid;
  int follow;
  unsigned char low, high;
};

constexpr Utf8Lead utf8_lead(unsigned char byte) {
  if (byte < 0x80) return {true, 0, 0x80, 0xBF};
  if (byte >= 0xC2 && byte <= 0xDF) return {true, 1, 0x80, 0xBF};
  if (byte >= 0xE0 && byte <= 0xEF)
    return {true, 2, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),  // overlong
            static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};          // surrogates
  if (byte >= 0xF0 && byte <= 0xF4)
    return {true, 3, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),  // overlong
            static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};          // above U+10FFFF
  return {false, 0, 0, 0};
}

bool is_valid_utf8(std::string_view bytes);

// Replaces every maximal invalid subpart of `bytes` by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace kettlebay
