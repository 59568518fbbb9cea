// Entry point of the page tests: they need the toolkit and a display, an X
// server of their own, so that runs side by side (one per test under
// ctest -j) never share a screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "virtual_screen.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const auto screen = kettlebay::testing::run_on_own_screen(1280, 1024);
  if (!screen || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "page tests: no X server of their own (Xvfb) started\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
