// Polling for the end-to-end tests, which watch other processes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kettlebay::testing {

// Checks `condition` every 50 ms until it holds (true) or `timeout_ms` passes.
inline bool eventually(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace kettlebay::testing
