// How often the page may be started again after its web process died: a
// web process that keeps dying is not started again for ever.
#pragma once

#include <cstdint>
#include <vector>

namespace kettlebay {

// The page is started again after each of the first three crashes in any
// minute; the fourth within a minute ends the display, and the station's
// supervisor takes over.
inline constexpr int kWebRestartsPerMinute = 3;

// Whether a crash at `now_ms` (a monotonic time) may be answered with a
// restart. `restarts` holds the times of the restarts so far; a restart
// allowed is added to it, and those older than a minute are dropped.
bool may_restart_page(std::vector<int64_t>& restarts, int64_t now_ms);

}  // namespace kettlebay
