/*
 * Answers the two ways of asking for the developer tools: a strict JSON boolean in the
 * configuration, or a non-empty environment variable.
 */
#include "developer_tools.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "page_json.h"
#include "read_file.h"

namespace kettlebay {

bool parse_developer_tools(const std::string& text, std::vector<std::string>* problems) {
  const auto config = parse_page_json(text);
  if (!config.is_object()) return false;
  const auto member = config.find("DeveloperTools");
  if (member == config.end()) return false;
  if (!member->is_boolean()) {
    problems->push_back("\"DeveloperTools\" is " + describe_json_type(*member) +
                        ", not true or false; the developer tools stay off");
    return false;
  }
  return member->get<bool>();
}

bool remote_inspector_asked() {
  // A variable set to the empty string counts as unset, and the search goes on to the next name.
  for (const char* variable : kRemoteInspectorVariables)
    if (const char* value = std::getenv(variable); value && *value) return true;
  return false;
}

}  // namespace kettlebay
