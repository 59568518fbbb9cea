// The host command `read_file`: the whole text of a file, or an error text.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "command.h"

namespace kettlebay {

// Describes a JSON value as argument errors name it: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"",
// "sequence", "map"; an infinity (a number too large for a double, as the
// page reads it) is "a number too large to hold". The page names the values
// of its settings with its own twin (describe, src/station-config.js), held
// to the same texts by a page test.
std::string describe_json_type(const nlohmann::json& value);

// Checks the arguments ({"path": text}) and reads the file. A relative path
// is resolved against the process's working directory.
CommandAnswer read_file_command(const nlohmann::json& args);

// The largest file read_file reads: far above any station configuration,
// and far below what would strain the host.
inline constexpr uint64_t kReadFileLimit = 16 * 1024 * 1024;

// A file's whole text, or why it could not be read.
struct TextFile {
  std::optional<std::string> text;
  std::string error;  // as read_file's caller sees it, when there is no text
};

// Reads the file at `path` whole, as UTF-8 text; a file or device that holds
// more than kReadFileLimit bytes is refused.
TextFile read_text_file(const std::string& path);

}  // namespace kettlebay
