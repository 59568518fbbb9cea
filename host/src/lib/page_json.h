// JSON text as the page's own parser reads it. The page and the host read
// the same files (the station configuration, the kept lists): a file the
// page takes must not be a broken file to the host.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kettlebay {

// Parses `text` as nlohmann::json::parse does without exceptions (a
// discarded value when it is not JSON), except that a number too large for a
// double is taken, as JavaScript takes it, as an infinity of its sign: one
// setting out of range, not a file that cannot be read.
nlohmann::json parse_page_json(const std::string& text);

}  // namespace kettlebay
