// The relay's SOCKS5 handshake: which greetings and requests it takes, what
// it answers to the rest, and which destinations it connects to.
#include "socks5.h"

#include <gtest/gtest.h>

#include <string>

namespace kettlebay::socks5 {
namespace {

// Feeds raw byte strings to the two handshake parsers and then checks the rule for destinations.
// In the handshake the greeting comes first and the connect request second; each parser looks at
// the bytes received so far and answers that it needs more, is done with a length, or has met bad
// input. This helper builds the input from numbers, since a zero byte would end a plain string
// literal. is_allowed_destination is tested on its own, with a requested host and port against the
// permitted pair.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

TEST(Socks5, ReadsTheGreeting) {
  struct Case {
    const char* name;
    std::string input;
    Parse parse;
    size_t length;
    bool no_auth;
  };
  // A greeting is the version 5, a count of methods and that many method bytes, so {5, 3, 2, 0, 1}
  // has length 2 + 3 = 5 and offers method 0, no authentication. An offer of only a password is
  // still a complete greeting. Bytes behind the greeting are left out of its length.
  const Case cases[] = {
      {"no authentication", bytes({5, 1, 0}), Parse::kDone, 3, true},
      {"no authentication among others", bytes({5, 3, 2, 0, 1}), Parse::kDone, 5, true},
      {"only a password", bytes({5, 1, 2}), Parse::kDone, 3, false},
      {"request right behind it", bytes({5, 1, 0, 5, 1, 0, 1}), Parse::kDone, 3, true},
      {"nothing yet", "", Parse::kNeedMore, 0, false},
      {"version only", bytes({5}), Parse::kNeedMore, 0, false},
      {"methods cut", bytes({5, 3, 0}), Parse::kNeedMore, 0, false},
      {"SOCKS4", bytes({4, 1, 0, 80, 127, 0, 0, 1, 0}), Parse::kBad, 0, false},
      {"an HTTP request", "GET / HTTP/1.1\r\n", Parse::kBad, 0, false},
      {"no methods", bytes({5, 0}), Parse::kBad, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Greeting greeting = parse_greeting(c.input);
    EXPECT_EQ(greeting.parse, c.parse);
    // The length and method columns of the other rows are only fillers.
    if (c.parse != Parse::kDone) continue;
    EXPECT_EQ(greeting.length, c.length);
    EXPECT_EQ(greeting.offers_no_auth, c.no_auth);
  }
}

TEST(Socks5, ReadsTheConnectRequest) {
  struct Case {
    const char* name;
    std::string input;
    Parse parse;
    const char* host;
    int port;
    Reply refusal;
  };
  // The longest name that the one-byte length can announce. It must outlive the table, which keeps
  // a pointer to its characters.
  const std::string name = std::string(255, 'a');
  // The fourth byte chooses the address: 1 is four bytes, 3 a name with its length in front, 4
  // sixteen bytes. The port follows with its high byte first, so 0x1f, 0x90 is 31 * 256 + 144 =
  // 8080 and {1, 0} is 256.
  const Case cases[] = {
      {"IPv4", bytes({5, 1, 0, 1, 10, 0, 0, 5, 0x1f, 0x90}), Parse::kDone, "10.0.0.5", 8080, {}},
      {"IPv6",
       bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}),
       Parse::kDone,
       "::1",
       80,
       {}},
      {"name",
       bytes({5, 1, 0, 3, 9}) + "localhost" + bytes({0x1f, 0x90}),
       Parse::kDone,
       "localhost",
       8080,
       {}},
      {"longest name",
       bytes({5, 1, 0, 3, 255}) + name + bytes({1, 0}),
       Parse::kDone,
       name.c_str(),
       256,
       {}},
      {"cut in the header", bytes({5, 1, 0}), Parse::kNeedMore, "", 0, {}},
      {"cut in the address", bytes({5, 1, 0, 1, 10, 0}), Parse::kNeedMore, "", 0, {}},
      {"cut before the name's length", bytes({5, 1, 0, 3}), Parse::kNeedMore, "", 0, {}},
      {"cut in the port", bytes({5, 1, 0, 1, 10, 0, 0, 5, 0x1f}), Parse::kNeedMore, "", 0, {}},
      {"wrong version", bytes({4, 1, 0, 1, 10, 0, 0, 5, 0, 80}), Parse::kBad, "", 0,
       kGeneralFailure},
      {"BIND", bytes({5, 2, 0, 1, 10, 0, 0, 5, 0, 80}), Parse::kBad, "", 0, kCommandNotSupported},
      {"UDP ASSOCIATE", bytes({5, 3, 0, 1, 0, 0, 0, 0, 0, 0}), Parse::kBad, "", 0,
       kCommandNotSupported},
      {"reserved byte set", bytes({5, 1, 1, 1, 10, 0, 0, 5, 0, 80}), Parse::kBad, "", 0,
       kGeneralFailure},
      {"unknown address type", bytes({5, 1, 0, 2, 10, 0, 0, 5, 0, 80}), Parse::kBad, "", 0,
       kAddressTypeNotSupported},
      {"empty name", bytes({5, 1, 0, 3, 0, 0, 80}), Parse::kBad, "", 0, kGeneralFailure},
      {"name with a NUL", bytes({5, 1, 0, 3, 3, 'a', 0, 'b', 0, 80}), Parse::kBad, "", 0,
       kGeneralFailure},
      {"name with a line break", bytes({5, 1, 0, 3, 3, 'a', '\n', 'b', 0, 80}), Parse::kBad, "", 0,
       kGeneralFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse_request(c.input);
    EXPECT_EQ(request.parse, c.parse);
    // Each kind of refusal has its own reply code; for complete or unfinished requests the column
    // is a filler and is not compared.
    if (c.parse == Parse::kBad) {
      EXPECT_EQ(request.refusal, c.refusal);
    }
    if (c.parse != Parse::kDone) continue;
    EXPECT_EQ(request.host, c.host);
    EXPECT_EQ(request.port, c.port);
    // Complete rows hold nothing behind the request, so its length is the whole input: for
    // "localhost", 4 + 1 + 9 + 2 = 16 bytes.
    EXPECT_EQ(request.length, c.input.size());
  }
  // Bytes behind a request are not part of it: the relay sees them as extra.
  EXPECT_EQ(parse_request(bytes({5, 1, 0, 1, 10, 0, 0, 5, 0, 80, 'G', 'E', 'T'})).length, 10u);
}

TEST(Socks5, ConnectsOnlyToTheStationsServer) {
  struct Case {
    const char* host;
    int port;
    const char* allowed_host;
    int allowed_port;
    bool allowed;
  };
  // Names match in full and without regard to case, and IPv6 addresses match by value, so "::1"
  // equals its long form. An IPv4 address mapped into IPv6 does not count as the IPv4 one. In the
  // last row both sides are equal, yet an empty host is still refused.
  const Case cases[] = {
      {"127.0.0.1", 8080, "127.0.0.1", 8080, true},
      {"127.0.0.1", 8081, "127.0.0.1", 8080, false},
      {"127.0.0.2", 8080, "127.0.0.1", 8080, false},
      {"kitchen-server", 8080, "Kitchen-Server", 8080, true},
      {"kitchen-server.evil", 8080, "kitchen-server", 8080, false},
      {"::1", 8080, "0:0:0:0:0:0:0:1", 8080, true},
      {"::ffff:127.0.0.1", 8080, "127.0.0.1", 8080, false},
      // A name is not its address: the relay never resolves to compare.
      {"localhost", 8080, "127.0.0.1", 8080, false},
      {"127.0.0.1", 8080, "localhost", 8080, false},
      // Before the page has named its server, nothing goes.
      {"127.0.0.1", 8080, "", 0, false},
      {"", 0, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port) + " against " + c.allowed_host +
                 ":" + std::to_string(c.allowed_port));
    EXPECT_EQ(is_allowed_destination(c.host, c.port, c.allowed_host, c.allowed_port), c.allowed);
  }
}

}  // namespace
}  // namespace kettlebay::socks5
