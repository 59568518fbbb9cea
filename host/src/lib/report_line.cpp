#include "report_line.h"

#include <algorithm>

namespace kettlebay {
namespace {

constexpr size_t kMaxReport = 1000;

}  // namespace

std::string report_line(const std::string& text) {
  // Cut before the character that the limit falls in, never inside it: the
  // journal takes only whole UTF-8.
  size_t cut = std::min(text.size(), kMaxReport);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
    --cut;
  std::string line = "kettlebay: " + text.substr(0, cut);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

}  // namespace kettlebay
