// UTF-8 checks shared by the app origin (decoded request paths) and
// read_file (file contents). GLib's own are not the same: g_utf8_validate
// refuses a NUL, which a file may hold, and g_utf8_make_valid replaces each
// bad byte, where a maximal invalid subpart must become one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kettlebay {

bool is_valid_utf8(std::string_view bytes);

// Replaces every maximal invalid subpart of `bytes` by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace kettlebay
