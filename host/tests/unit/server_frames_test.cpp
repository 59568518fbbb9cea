// What the relay notices in the server's frames: text the engine would
// refuse, however the bytes arrive.
#include "server_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace kettlebay {
namespace {

const std::string kAnswer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// One frame: FIN and opcode in the first byte, an unmasked payload.
std::string frame(int first, const std::string& payload) {
  std::string bytes{static_cast<char>(first)};
  if (payload.size() < 126) {
    bytes += static_cast<char>(payload.size());
  } else {
    bytes += static_cast<char>(126);
    bytes += static_cast<char>(payload.size() >> 8);
    bytes += static_cast<char>(payload.size() & 0xff);
  }
  return bytes + payload;
}

TEST(ServerFrames, NoticesTextThatIsNotUtf8InWholeOrInPieces) {
  constexpr int kText = 0x81, kBinary = 0x82, kFirstText = 0x01, kMore = 0x00, kLast = 0x80,
                kPing = 0x89, kCompressedText = 0xc1;
  const char* kNotUtf8 =
      "the server sent a text frame that is not UTF-8; the engine closes such a link";
  struct Case {
    const char* name;
    std::string frames;
    const char* problem;  // empty: nothing wrong
  };
  const Case cases[] = {
      {"a snapshot", frame(kText, R"({"type": "init"})"), ""},
      {"accents", frame(kText, "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x94"), ""},
      {"a long frame", frame(kText, std::string(300, 'a') + "\xc3\xa9"), ""},
      {"a character split across frames",
       frame(kFirstText, "Caf\xc3") + frame(kPing, "") + frame(kLast | kMore, "\xa9"), ""},
      {"Latin-1", frame(kText, "Caf\xe9"), kNotUtf8},
      {"Latin-1 in a long frame", frame(kText, std::string(300, 'a') + "\xe9"), kNotUtf8},
      {"a message that ends inside a character",
       frame(kFirstText, "Caf") + frame(kLast | kMore, "\xc3"), kNotUtf8},
      {"an overlong form", frame(kText, "\xc0\xaf"), kNotUtf8},
      {"a surrogate", frame(kText, "\xed\xa0\x80"), kNotUtf8},
      {"above U+10FFFF", frame(kText, "\xf4\x90\x80\x80"), kNotUtf8},
      {"binary is not text", frame(kBinary, "\xe9\xff"), ""},
      {"compressed text is left to the engine", frame(kCompressedText, "\xe9\xff"), ""},
      {"a masked frame",
       std::string{static_cast<char>(kText), static_cast<char>(0x81), 1, 2, 3, 4, 'a'},
       "the server sent a masked frame; the engine closes such a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFrames whole;
    EXPECT_EQ(whole.feed(kAnswer + c.frames), *c.problem == '\0');
    EXPECT_EQ(whole.problem(), c.problem);
    // A byte at a time, as a slow network hands them over.
    ServerFrames bytewise;
    for (char byte : kAnswer + c.frames) bytewise.feed(std::string(1, byte));
    EXPECT_EQ(bytewise.problem(), c.problem);
  }
  // The handshake's answer itself is never taken for frames.
  ServerFrames answer_only;
  EXPECT_TRUE(answer_only.feed("HTTP/1.1 101 Switching Protocols\r\nX: \xe9\xff\r\n\r\n"));
}

}  // namespace
}  // namespace kettlebay
