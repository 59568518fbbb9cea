#include "page_json.h"

#include <glib.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kettlebay {
namespace {

// Stand-ins for the numbers the parser refuses, put in the text and turned
// back into infinities once it is parsed: strings that begin with a control
// character, which no sane file holds.
constexpr char kPositiveMark[] = R"("\u0001kettlebay: number too large")";
constexpr char kNegativeMark[] = R"("\u0001kettlebay: negative number too large")";

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// `text` with every number too large for a double replaced by a mark; sets
// `marked` when there was one. Strings are copied as they are.
std::string mark_large_numbers(const std::string& text, bool* marked) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string) {
      out += c;
      ++i;
      if (c == '\\' && i < text.size()) {
        out += text[i++];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out += c;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      while (end < text.size() && is_number_char(text[end])) ++end;
      const std::string literal = text.substr(i, end - i);
      char* stop = nullptr;
      // Independent of the locale: a decimal comma must not cut "1.5e400".
      const double value = g_ascii_strtod(literal.c_str(), &stop);
      if (stop == literal.c_str() + literal.size() && std::isinf(value)) {
        out += value > 0 ? kPositiveMark : kNegativeMark;
        *marked = true;
      } else {
        out += literal;
      }
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

nlohmann::json parse_page_json(const std::string& text) {
  bool marked = false;
  const std::string held = mark_large_numbers(text, &marked);
  nlohmann::json value = nlohmann::json::parse(held, nullptr, false);
  if (!marked || value.is_discarded()) return value;
  const nlohmann::json positive = nlohmann::json::parse(kPositiveMark);
  const nlohmann::json negative = nlohmann::json::parse(kNegativeMark);
  // Without recursion: a file nested a million deep must not end the stack.
  std::vector<nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    nlohmann::json* node = pending.back();
    pending.pop_back();
    if (node->is_structured()) {
      for (auto& child : *node) pending.push_back(&child);
    } else if (*node == positive) {
      *node = std::numeric_limits<double>::infinity();
    } else if (*node == negative) {
      *node = -std::numeric_limits<double>::infinity();
    }
  }
  return value;
}

}  // namespace kettlebay
