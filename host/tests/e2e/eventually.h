// Polling for the end-to-end tests, which watch other processes.
#pragma once

#include <functional>
#include <string>

#include "patience.h"
#include "waits.h"

namespace kettlebay::testing {

// Checks `condition` every 50 ms, with the suite's patience, until it holds;
// false, with a failure of the test naming `what`, if it never does.
[[nodiscard]] inline bool eventually(const std::string& what,
                                     const std::function<bool()>& condition,
                                     const WaitOptions& options = {}) {
  return wait_until(what, condition, options.every(50));
}

}  // namespace kettlebay::testing
