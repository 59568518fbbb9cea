// One display per screen: a second copy started on the same screen must not
// open a second window that connects as the same station.
#pragma once

#include <string>

namespace kettlebay {

// A screen as the toolkit names it: an X display (":0", "unix:0.0",
// "host:0") or a Wayland display ("wayland-0", or a socket's path).
struct Screen {
  std::string name;
  bool wayland = false;
};

// What the messages call it: "the X display :0", "the Wayland display
// wayland-0".
std::string describe_screen(const Screen& screen);

// The claim's name for a screen. Every spelling of one X display names one
// claim: the screen number is left out (one X display shows one station),
// and "unix" or "localhost" before the colon is this machine. A Wayland
// display's claim holds its socket's path, so that two users' "wayland-0"
// are two claims.
std::string screen_claim_name(const Screen& screen);

// Claims `screen` for this process, for as long as it runs. Returns false
// when another process holds it. The claim is an abstract socket name, so it
// writes no file and ends with the process, however that ends.
bool claim_screen(const Screen& screen);

}  // namespace kettlebay
