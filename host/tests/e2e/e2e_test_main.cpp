// Entry point of the end-to-end tests: each run has an X server of its own,
// so that runs side by side (one per test under ctest -j) never share a
// screen, its windows, its focus or its pointer.
#include <gtest/gtest.h>

#include <cstdio>

#include "virtual_screen.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const auto screen = kettlebay::testing::run_on_own_screen(1280, 1024);
  if (!screen) {
    std::fprintf(stderr, "end-to-end tests: no X server of their own (Xvfb) started\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
