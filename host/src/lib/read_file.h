// The host command `read_file`: the whole text of a file, or an error text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kettlebay {

// A command's answer: success or failure, with one JSON value.
struct CommandAnswer {
  bool ok;
  nlohmann::json value;
};

// Describes a JSON value as argument errors name it: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"",
// "sequence", "map".
std::string describe_json_type(const nlohmann::json& value);

// Checks the arguments ({"path": text}) and reads the file. A relative path
// is resolved against the process's working directory.
CommandAnswer read_file_command(const nlohmann::json& args);

// Reads the file at `path` whole, as UTF-8 text.
CommandAnswer read_text_file(const std::string& path);

}  // namespace kettlebay
