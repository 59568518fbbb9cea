// One display per screen: a second copy started on the same X display must
// not open a second window that connects as the same station.
#pragma once

#include <string>

namespace kettlebay {

// Claims `display_name` (as GDK names it, ":0" or "host:0.0") for this
// process, for as long as it runs. Returns false when another process holds
// it. The claim is an abstract socket name, so it writes no file and ends
// with the process, however that ends.
bool claim_display(const std::string& display_name);

// The claim's name for a display: the screen number is left out, since one
// X display shows one station.
std::string display_claim_name(const std::string& display_name);

}  // namespace kettlebay
