// UTF-8 checks shared by the app origin (decoded request paths) and
// read_file (file contents).
#pragma once

#include <string>
#include <string_view>

namespace kettlebay {

bool is_valid_utf8(std::string_view bytes);

// Replaces every maximal invalid subpart of `bytes` by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace kettlebay
