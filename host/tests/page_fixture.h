// A fresh web view per test, built by the host library exactly as the display
// builds it, loaded from the app origin inside a real window.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kettlebay::testing {

class PageTest : public ::testing::Test {
 public:
  // Links the page handed to the desktop opener during this test.
  static std::vector<std::string>& openedLinks();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `source` in the main frame at document start, ahead of the page's
  // own scripts. Only before loadPage().
  void addScript(const std::string& source);

  // Loads the start page and waits until the page script has run.
  void loadPage();

  // Runs `body` as the body of an async function in the page and returns
  // its result (promises awaited) as JSON; a script error fails the test.
  nlohmann::json eval(const std::string& body);

  // Iterates the main loop until `condition` holds; false after `timeout_ms`.
  bool waitUntil(const std::function<bool()>& condition, int timeout_ms = 5000);

  // Lets the main loop run for `ms` milliseconds of real time.
  void pump(int ms);

  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace kettlebay::testing
