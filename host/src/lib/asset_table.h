// The page files and the window icon, compressed into the executable at build
// time, and the lookup that decompresses them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "embedded_file.h"

namespace kettlebay {

// Every file of the page folder, keyed "/index.html", "/main.js", ...
extern const EmbeddedFileTable kPageFiles;
// The window icon, under the key "/icon.png".
extern const EmbeddedFileTable kIconFiles;

// Returns the decompressed bytes stored under `key`, or nothing when the
// table has no such key (or its entry is damaged). Decompresses into a new
// buffer on every call; nothing is cached.
std::optional<std::string> find_asset(EmbeddedFileTable table, std::string_view key);

}  // namespace kettlebay
