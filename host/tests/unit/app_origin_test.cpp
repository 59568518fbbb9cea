// How the app origin answers requests: which page file, which type, which status.
#include "app_origin.h"

#include <gtest/gtest.h>

#include <string>

#include "asset_table.h"

namespace kettlebay {
namespace {

std::string page_file(const char* key) { return find_asset(kPageFiles, key).value(); }

TEST(AppOrigin, ResolvesRequestsToPageFiles) {
  struct Case {
    const char* uri;
    const char* key;  // the page file expected as the body
    const char* type;
  };
  const Case cases[] = {
      {"kettlebay://app", "/index.html", "text/html"},
      {"kettlebay://app/", "/index.html", "text/html"},
      {"kettlebay://app/index.html", "/index.html", "text/html"},
      {"kettlebay://app/index.html?x=1#top", "/index.html", "text/html"},
      {"kettlebay://app/index.html#frag?not=query", "/index.html", "text/html"},
      {"kettlebay://app/index", "/index.html", "text/html"},  // name + ".html"
      {"kettlebay://app/styles.css", "/styles.css", "text/css"},
      {"kettlebay://app/styles.css/", "/styles.css", "text/css"},
      {"kettlebay://app/main.js", "/main.js", "text/javascript"},
      {"kettlebay://app/%6Dain.js", "/main.js", "text/javascript"},
      {"kettlebay://app/%6dain.js?v=2", "/main.js", "text/javascript"},
      {"kettlebay://app/config.json", "/config.json", "application/json"},
      {"kettlebay://app/denied.mp3", "/denied.mp3", "audio/mpeg"},
      {"kettlebay://app/firstitem.mp3", "/firstitem.mp3", "audio/mpeg"},
      // Names without an entry end at the entry document, typed as HTML.
      {"kettlebay://app/logo.png", "/index.html", "text/html"},
      {"kettlebay://app/sub/dir/", "/index.html", "text/html"},
      {"kettlebay://app/%FFmain.js", "/index.html", "text/html"},
      {"kettlebay://app/main.js%", "/index.html", "text/html"},
      {"kettlebay://app//main.js", "/index.html", "text/html"},
      // Another origin gives the empty path, so the entry document.
      {"http://example.com/main.js", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const AssetResponse response = resolve_app_request(c.uri, kPageFiles);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(response.body, page_file(c.key));
  }
}

// A table without the entry document: the only way to reach the error answer.
const unsigned char kEmptyBrotli[] = {0x3f};  // a Brotli stream of zero bytes
const EmbeddedFile kOnlyScript[] = {{"/main.js", kEmptyBrotli, sizeof kEmptyBrotli, 0}};
const EmbeddedFileTable kNoEntryDocument(kOnlyScript);

TEST(AppOrigin, AnswersWithErrorOnlyWhenNoEntryDocumentExists) {
  struct Case {
    const char* uri;
    int status;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"kettlebay://app/main.js", 200, "text/javascript", ""},
      {"kettlebay://app/missing.css", 500, "text/plain", "asset not found: missing.css"},
      {"kettlebay://app/", 500, "text/plain", "asset not found: index.html"},
      {"kettlebay://app/caf%C3%A9/", 500, "text/plain", "asset not found: caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const AssetResponse response = resolve_app_request(c.uri, kNoEntryDocument);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(response.body, c.body);
  }
}

TEST(AppOrigin, PercentDecodingReplacesInvalidUtf8) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"%41%62", "Ab"},
      {"%e2%82%ac", "\xE2\x82\xAC"},                          // a valid three-byte character
      {"%FF", "\xEF\xBF\xBD"},                                // never valid
      {"a%C3", "a\xEF\xBF\xBD"},                              // truncated at the end
      {"%E2%82x", "\xEF\xBF\xBDx"},                           // one maximal subpart, one mark
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong: each byte replaced
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"100%25", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(percent_decode_lossy(c.in), c.out);
  }
}

}  // namespace
}  // namespace kettlebay
