// The app origin: the private scheme and host under which the web view sees
// the embedded page files, and how a request URI is answered from the table.
#pragma once

#include <string>
#include <string_view>

#include "embedded_file.h"

namespace kettlebay {

// Lowercase on purpose: the engine lower-cases the scheme in the page's
// origin, and a mixed-case constant would then never compare equal.
inline constexpr std::string_view kAppScheme = "kettlebay";
inline constexpr std::string_view kAppOrigin = "kettlebay://app";
inline constexpr std::string_view kStartPage = "kettlebay://app/index.html";

// Whether `uri` names a page of the app origin.
bool is_app_origin_uri(std::string_view uri);

struct AssetResponse {
  int status;
  std::string content_type;
  std::string body;
};

// Answers a request for `uri` from `table`: a missing page file falls back
// to the entry document, so the only error (500) is a table without one.
AssetResponse resolve_app_request(std::string_view uri, EmbeddedFileTable table);

// Decodes %XX escapes; bytes that do not form valid UTF-8 afterwards become
// U+FFFD, one per maximal invalid subpart. A "%" without two hex digits stays.
std::string percent_decode_lossy(std::string_view text);

// Content type served for a file name, chosen by its extension.
std::string_view content_type_for(std::string_view name);

}  // namespace kettlebay
