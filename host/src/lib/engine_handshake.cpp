/*
 * Holds back the engine's first bytes until the blank line that ends its headers, drops the lines
 * that offer extensions and passes the rest on. The bytes gather in headers_ across calls to feed;
 * once done_ is set, feed is a plain pass-through.
 */
#include "engine_handshake.h"

#include <algorithm>
#include <cctype>

namespace kettlebay {
namespace {

constexpr std::string_view kEndOfHeaders = "\r\n\r\n";
constexpr std::string_view kExtensions = "sec-websocket-extensions:";

bool names_extensions(std::string_view line) {
  return line.size() >= kExtensions.size() &&
         std::equal(kExtensions.begin(), kExtensions.end(), line.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// `headers` up to and with the blank line that ends them, less the lines
// that offer extensions.
std::string without_extensions(std::string_view headers) {
  std::string kept;
  kept.reserve(headers.size());
  while (!headers.empty()) {
    const size_t end = headers.find("\r\n");
    // The line break goes with its line, so a dropped line leaves no blank one that would end the
    // headers early.
    const size_t length = end == std::string_view::npos ? headers.size() : end + 2;
    const std::string_view line = headers.substr(0, length);
    if (!names_extensions(line)) kept.append(line);
    headers.remove_prefix(length);
  }
  return kept;
}

}  // namespace

std::string EngineHandshake::feed(std::string_view bytes) {
  if (done_) return std::string(bytes);
  // The blank line may be split between two calls, with up to three of its four bytes already
  // here: with 100 bytes held, the search starts at 97 and not at 0 again.
  const size_t searched_from = headers_.size() < 3 ? 0 : headers_.size() - 3;
  headers_.append(bytes);
  const size_t end = headers_.find(kEndOfHeaders, searched_from);
  if (end == std::string::npos) {
    if (headers_.size() <= kMaxHeaders) return {};
    done_ = true;
    return std::move(headers_);
  }
  done_ = true;
  const size_t length = end + kEndOfHeaders.size();
  std::string passed =
      without_extensions(std::string_view(headers_).substr(0, length)) + headers_.substr(length);
  std::string().swap(headers_);
  return passed;
}

}  // namespace kettlebay
