// The engine's opening handshake on its way to the production server, with
// its offer of per-message compression taken out. The engine offers it on
// every link and most servers accept; compressed, the server's frames could
// not be looked into on their way (ServerFrames), and a link that the engine
// refuses for text that is not UTF-8 would end without a word of why.
#pragma once

#include <string>
#include <string_view>

namespace kettlebay {

class EngineHandshake {
 public:
  // Takes the engine's next bytes and returns what goes on to the server
  // now: nothing until the handshake's headers are whole, then the headers
  // without their Sec-WebSocket-Extensions lines, and from then on every
  // byte as it came. Headers longer than kMaxHeaders go on as they came.
  std::string feed(std::string_view bytes);
  bool done() const { return done_; }

  static constexpr size_t kMaxHeaders = 16 * 1024;

 private:
  std::string headers_;
  bool done_ = false;
};

}  // namespace kettlebay
