// The start-up operation: builds the shell and runs it until the window closes.
#pragma once

namespace kettlebay {

// Returns the process's exit status: 0 once the window has been closed (or
// the process was asked to stop), 101 after a fatal failure, which has then
// been reported on standard error.
int run();

}  // namespace kettlebay
