/*
 * Sets up the surroundings of one page test and drives the page from C++. SetUp makes a temporary
 * station folder, moves the process into it and shows the view in a window; a test then adds
 * scripts or a configuration, calls loadPage and talks to the page through eval. WebKit's
 * asynchronous calls report back on the default main context, so each wait here iterates that
 * context until a callback has set a flag or a condition holds.
 */
#include "page_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_web_view.h"
#include "gobject_ptr.h"

namespace kettlebay::testing {
namespace {

void record_link(const char* uri) { PageTest::openedLinks().push_back(uri); }

// An unreadable file fails the test but still gives an empty string, so the caller goes on with no
// script text.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::string>& PageTest::openedLinks() {
  // A static, because record_link is a plain function with no pointer to the running test. It
  // outlives each test, so SetUp has to empty it.
  static std::vector<std::string> links;
  return links;
}

void PageTest::SetUp() {
  openedLinks().clear();
  original_dir_ = std::filesystem::current_path();
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
  // to a literal.
  char station[] = "/tmp/kettlebay-station-XXXXXX";
  ASSERT_TRUE(mkdtemp(station));
  station_dir_ = station;
  std::filesystem::create_directories(station_dir_ + "/host");
  std::filesystem::create_directories(station_dir_ + "/src");
  std::filesystem::current_path(station_dir_ + "/host");

  view_ = create_app_web_view(config_, record_link);
  // A new widget's reference is floating, and the window would take it over as its own; destroying
  // the window could then free the view while view_ still points to it.
  g_object_ref_sink(view_);  // the test holds the view until TearDown
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), config_.window.width, config_.window.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
  addScript(read_text(KETTLEBAY_TEST_JS_DIR "/observer.js"));
}

// Must come before loadPage, since a document-start script installs the clock. `startExpression`
// is JavaScript, evaluated in the page. Only Date and the four timer functions listed are
// replaced; the waits in this class follow GLib's clock and go on in real time.
void PageTest::useControlledClock(const std::string& startExpression) {
  // The library is a CommonJS module whose one dependency it needs is the
  // global object; give it just that.
  addScript(
      "(() => { const module = { exports: {} }; const exports = module.exports;\n"
      "const require = name => { if (name === '@sinonjs/commons') return { global: globalThis };"
      " throw new Error('no module ' + name); };\n" +
      read_text(KETTLEBAY_FAKE_TIMERS_JS) +
      "\nwindow.__clock = module.exports.withGlobal(globalThis).install({ now: (" +
      startExpression +
      "), toFake: ['Date', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });\n"
      "})();");
}

// Without useControlledClock the page has no __clock, and eval fails the test.
void PageTest::tick(int64_t ms) { eval("__clock.tick(" + std::to_string(ms) + ")"); }

// The caller owns the surface and frees it with cairo_surface_destroy. The wait has no time limit,
// because the callback writes to `result` in this stack frame.
cairo_surface_t* PageTest::snapshot() {
  struct Result {
    bool done = false;
    cairo_surface_t* surface = nullptr;
  } result;
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* res, gpointer data) {
        auto* result = static_cast<Result*>(data);
        result->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
        result->done = true;
      },
      &result);
  while (!result.done) g_main_context_iteration(nullptr, TRUE);
  EXPECT_NE(result.surface, nullptr) << "no snapshot";
  return result.surface;
}

void PageTest::TearDown() {
  gtk_widget_destroy(window_);
  g_object_unref(view_);
  pump(10);
  // Leave the folder before removing it: in a deleted directory the next SetUp could not read its
  // current path.
  std::filesystem::current_path(original_dir_);
  std::filesystem::remove_all(station_dir_);
}

void PageTest::writeStationConfig(const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before
  // this returns.
  std::ofstream(station_dir_ + "/src/config.json", std::ios::binary) << text;
}

void PageTest::addScript(const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view_), script);
  webkit_user_script_unref(script);
}

void PageTest::loadPage() {
  load_start_page(view_);
  const bool loaded = waitUntil([&] { return !webkit_web_view_is_loading(view_); }, 10000);
  // ASSERT leaves only this method; the calling test runs on unless it checks for a fatal failure.
  ASSERT_TRUE(loaded) << "the start page did not load";
  // The deferred page script has run once the document is complete.
  ASSERT_EQ(eval("return document.readyState"), "complete");
}

// The callback stores either the error or the JSON text. "return 1 + 1" gives the number 2, while
// "1 + 1" without a return is undefined and gives null. Failures return null too, after marking
// the test as failed.
nlohmann::json PageTest::eval(const std::string& body) {
  struct Result {
    bool done = false;
    std::string json;
    std::string error;
  } result;
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* res, gpointer data) {
        auto* result = static_cast<Result*>(data);
        GError* error = nullptr;
        auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), res, &error));
        if (error) {
          result->error = error->message;
          g_error_free(error);
        } else if (value && !jsc_value_is_undefined(value.get())) {
          GCharPtr json(jsc_value_to_json(value.get(), 0));
          result->json = json ? json.get() : "null";
        } else {
          result->json = "null";
        }
        result->done = true;
      },
      &result);
  if (!waitUntil([&] { return result.done; }, 15000)) {
    ADD_FAILURE() << "script did not finish: " << body;
    // The callback still refers to `result`; let it land before returning.
    while (!result.done) g_main_context_iteration(nullptr, TRUE);
    return nullptr;
  }
  if (!result.error.empty()) {
    ADD_FAILURE() << "script failed: " << result.error << "\n" << body;
    return nullptr;
  }
  return nlohmann::json::parse(result.json);
}

bool PageTest::waitUntil(const std::function<bool()>& condition, int timeout_ms) {
  // The monotonic clock counts microseconds, so 5000 ms becomes 5,000,000. Widening before the
  // multiplication keeps a long timeout from overflowing int.
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  // A ticking source keeps the loop from blocking when nothing else happens.
  const guint tick = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met;
  // The condition is tested before the clock, so it is checked at least once even with a timeout
  // of 0, and one that came true in the last iteration still counts.
  while (!(met = condition()) && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return met;
}

void PageTest::pump(int ms) {
  const gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
  // The extra second keeps the limit out of the way: pump(10) ends once 10 ms have passed, well
  // before its limit of 1010 ms.
  waitUntil([&] { return g_get_monotonic_time() >= until; }, ms + 1000);
}

}  // namespace kettlebay::testing
