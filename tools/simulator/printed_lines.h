// The lines the simulator prints that other programs read: the end-to-end
// tests wait for them and count them. Written once, here, for both sides.
#pragma once

#include <cstddef>
#include <string>

namespace kettlebay::printed {

// Once it accepts displays: "listening on ws://HOST:PORT".
inline constexpr const char* kListening = "listening on ws://";
// A frame from a display that it left unread, as a dying server does.
inline constexpr const char* kFrameLeftUnread = "frame left unread";
// From the moment it reads no more frames.
inline constexpr const char* kUnreadFromNowOn = "unread from now on";
// Every serve it takes ends so: "serve [HASH] after N ms".
inline constexpr const char* kServeTaken = "] after";

// Any answer to a serve notice for the order `hash`: taken, or ignored.
inline std::string serve(const std::string& hash) { return "serve [" + hash + "]"; }
// A serve notice for `hash` taken.
inline std::string serve_taken(const std::string& hash) { return serve(hash) + " after"; }
// A snapshot sent to a display that just linked.
inline std::string init(size_t active) { return "init, " + std::to_string(active) + " active"; }

}  // namespace kettlebay::printed
