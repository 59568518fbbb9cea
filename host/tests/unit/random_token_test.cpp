// The bridge's secret: random bytes, or none at all when the system will
// not give them, never a wait for ever.
#include "random_token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kettlebay {
namespace {

// Each call hands out what the next step of the script says: bytes (the
// count given, all 0xab), or a failure with its errno.
struct Step {
  ssize_t count;
  int error;
};
const Step* script = nullptr;
int calls = 0;

ssize_t scripted(void* buffer, size_t length, unsigned) {
  const Step step = script[calls++];
  if (step.count < 0) {
    errno = step.error;
    return -1;
  }
  const size_t count = std::min(length, static_cast<size_t>(step.count));
  std::memset(buffer, 0xab, count);
  return static_cast<ssize_t>(count);
}

TEST(RandomToken, RetriesOnlyInterruptionsAndShortReads) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool token;
  };
  const Case cases[] = {
      {"all at once", {{32, 0}}, true},
      {"short reads", {{10, 0}, {0, 0}, {22, 0}}, true},
      {"interrupted", {{-1, EINTR}, {5, 0}, {-1, EINTR}, {27, 0}}, true},
      {"no getrandom in the kernel", {{-1, ENOSYS}}, false},
      {"forbidden by a sandbox", {{8, 0}, {-1, EPERM}}, false},
      {"no entropy yet", {{-1, EAGAIN}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = c.steps.data();
    calls = 0;
    const std::optional<std::string> token = random_token(scripted);
    EXPECT_EQ(token.has_value(), c.token);
    EXPECT_EQ(calls, static_cast<int>(c.steps.size()));
    if (token) {
      std::string hex;
      for (int i = 0; i < 32; ++i) hex += "ab";
      EXPECT_EQ(*token, hex);
    }
  }
}

}  // namespace
}  // namespace kettlebay
