// Which links the desktop opens, and where the view itself may go.
#include "opener.h"

#include <gtest/gtest.h>

#include <string>

namespace kettlebay {
namespace {

// Runs one table of addresses through is_external_link and is_navigation_allowed. No row is true
// for both: a link goes to the desktop, stays in the view, or is refused by both. The scheme must
// match from the first character, in either case.
TEST(Opener, OpensOnlyWebMailAndTelephoneLinksAndNavigatesOnlyInTheApp) {
  struct Case {
    std::string uri;
    bool external;
    bool navigable;
  };
  // The explicit length 9 keeps the NUL inside the string (4 + 1 + 4 characters); a plain literal
  // would end at "http".
  const Case cases[] = {
      {"http://example.org/", true, false},
      {"HTTPS://example.org/", true, false},
      {"mailto:kitchen@example.org", true, false},
      {"tel:+4312345", true, false},
      {"http:", true, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"httpx://example.org/", false, false},
      {" http://example.org/", false, false},
      {std::string("http\0://x", 9), false, false},
      {"http", false, false},
      {"", false, false},
      {"about:blank", false, true},
      {"data:text/html,x", false, true},
      {"blob:kettlebay://app/1234", false, true},
      {"kettlebay://app/index.html", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_external_link(c.uri), c.external);
    EXPECT_EQ(is_navigation_allowed(c.uri), c.navigable);
  }
}

}  // namespace
}  // namespace kettlebay
