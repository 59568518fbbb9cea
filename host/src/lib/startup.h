// The start-up operation: builds the shell and runs it until the window closes.
#pragma once

namespace kettlebay {

// The status of a second copy started on an X display that already shows a
// station: not a failure, so the station's supervision does not restart it.
inline constexpr int kAlreadyRunningStatus = 3;

// Returns the process's exit status: 0 once the window has been closed (or
// the process was asked to stop), kAlreadyRunningStatus when another display
// runs on the same X display, 101 after a fatal failure, which has then
// been reported on standard error.
int run();

}  // namespace kettlebay
