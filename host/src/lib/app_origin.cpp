/*
 * Maps a request URI to one embedded file. The query and fragment are cut off, the path is
 * percent-decoded, and up to four table keys are tried in order until find_asset() returns bytes,
 * the entry document coming last. The origin test is separate from this lookup: the bridge uses it
 * to decide whether a call may be answered. Nothing here keeps state between calls.
 */
#include "app_origin.h"

#include <glib.h>

#include <array>
#include <optional>
#include <utility>

#include "asset_table.h"
#include "utf8.h"

namespace kettlebay {
namespace {

// Number of bytes of the first UTF-8 character of a valid UTF-8 text.
size_t first_character_length(std::string_view text) {
  // Counts the lead byte, then each continuation byte (10xxxxxx): "é" is C3 A9, so the result is
  // 2. Empty text also gives 1, so callers check for that first.
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound needs both digits inside the text: "%41" becomes "A", while "%4" at the end is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && g_ascii_xdigit_value(text[i + 1]) >= 0 &&
        g_ascii_xdigit_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 +
                                        g_ascii_xdigit_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  // Repaired only once all bytes are decoded, since one character may span several escapes:
  // "%C3%A9" is a single "é".
  return to_utf8_lossy(bytes);
}

bool is_app_origin_uri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

std::string_view content_type_for(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes{{
      {".html", "text/html"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".json", "application/json"},
      {".mp3", "audio/mpeg"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain"},
  }};
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot in a folder name is no extension: "a.b/c" is served as application/octet-stream. The
  // comparison is case-sensitive.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view extension = name.substr(dot);
    for (const auto& [ext, type] : kTypes)
      if (extension == ext) return type;
  }
  return "application/octet-stream";
}

AssetResponse resolve_app_request(std::string_view uri, EmbeddedFileTable table) {
  // The query and the fragment never select a file.
  uri = uri.substr(0, uri.find_first_of("?#"));
  // A URI outside the origin leaves the path empty and is answered like "/", with index.html.
  std::string_view path = uri.starts_with(kAppOrigin) ? uri.substr(kAppOrigin.size()) : "";
  if (path.ends_with('/')) path.remove_suffix(1);
  const std::string decoded = percent_decode_lossy(path);
  // Drops the leading slash as a whole character, because cutting one byte off a multi-byte
  // character would leave invalid UTF-8.
  const std::string name =
      decoded.empty() ? "index.html" : decoded.substr(first_character_length(decoded));

  // For "/docs/" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html".
  const std::string candidates[] = {"/" + name, "/" + name + ".html", "/" + name + "/index.html",
                                    "/index.html"};
  for (size_t i = 0; i < std::size(candidates); ++i) {
    if (std::optional<std::string> bytes = find_asset(table, candidates[i])) {
      // Only an exact hit is typed by its name; every fallback is a document.
      const std::string_view type = i == 0 ? content_type_for(name) : "text/html";
      return {200, std::string(type), std::move(*bytes)};
    }
  }
  return {500, "text/plain", "asset not found: " + name};
}

}  // namespace kettlebay
