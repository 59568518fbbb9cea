#include "developer_tools.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "page_json.h"
#include "read_file.h"
#include "report_line.h"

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

bool developer_tools_wanted(const std::string& path) {
  for (const char* variable : kRemoteInspectorVariables)
    if (const char* value = std::getenv(variable); value && *value) return true;
  const TextFile file = read_text_file(path);
  if (!file.text) return false;
  std::vector<std::string> problems;
  const bool wanted = parse_developer_tools(*file.text, &problems);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s\n", report_line("station configuration " + path + ": " + problem).c_str());
  return wanted;
}

}  // namespace kettlebay
