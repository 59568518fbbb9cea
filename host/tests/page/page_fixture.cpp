#include "page_fixture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "gobject_ptr.h"
#include "test_paths.h"
#include "user_script.h"

namespace kettlebay::testing {
namespace {

void record_link(const char* uri) { PageTest::openedLinks().push_back(uri); }

}  // namespace

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Static because record_link is a plain function pointer with no test object to reach; SetUp
// empties the list so that links do not carry over between tests.
std::vector<std::string>& PageTest::openedLinks() {
  static std::vector<std::string> links;
  return links;
}

void PageTest::SetUp() {
  openedLinks().clear();
  station_.emplace();
  page_.emplace(record_link, std::string{}, [this](const nlohmann::json&) { ++aliveHeard_; });
  addScript(read_text(KETTLEBAY_TEST_JS_DIR "/observer.js"));
}

// `startExpression` is evaluated before the fakes are installed, so a `new Date(...)` in it uses
// the real Date. Names not listed in toFake stay real, among them requestAnimationFrame, which
// onScreen waits on.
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
      "), toFake: ['Date', 'performance', 'setTimeout', 'clearTimeout', 'setInterval', "
      "'clearInterval'] });\n"
      "})();");
}

void PageTest::tick(int64_t ms) { eval("__clock.tick(" + std::to_string(ms) + ")"); }

void PageTest::jump(int64_t ms) { eval("__clock.jump(" + std::to_string(ms) + ")"); }

bool PageTest::tickUntil(const std::string& what, const std::function<bool()>& condition,
                         int step_ms, int limit_ms) {
  for (int ticked = 0; !condition(); ticked += step_ms) {
    if (ticked >= limit_ms) {
      ADD_FAILURE() << "the page's clock ran " << limit_ms << " ms without " << what;
      return false;
    }
    tick(step_ms);
  }
  return true;
}

std::vector<std::string> PageTest::consoleErrors() {
  std::vector<std::string> errors;
  for (const nlohmann::json& line : consoleLines())
    if (line[0] == "error") errors.push_back(line[1]);
  return errors;
}

cairo_surface_t* PageTest::snapshot() {
  struct Result {
    bool done = false;
    cairo_surface_t* surface = nullptr;
    ~Result() {
      if (surface) cairo_surface_destroy(surface);
    }
  };
  // Shared with the callback, which may land after the wait has given up.
  auto result = std::make_shared<Result>();
  webkit_web_view_get_snapshot(
      view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* res, gpointer data) {
        const std::unique_ptr<std::shared_ptr<Result>> held(
            static_cast<std::shared_ptr<Result>*>(data));
        (*held)->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
        (*held)->done = true;
      },
      new std::shared_ptr<Result>(result));
  EXPECT_TRUE(waitUntil("for the view's snapshot", [&] { return result->done; }));
  EXPECT_NE(result->surface, nullptr) << "no snapshot";
  return std::exchange(result->surface, nullptr);
}

cairo_surface_t* PageTest::onScreen() {
  // The second frame's callbacks run once the window has taken the first
  // frame; the window then draws what it holds onto the screen.
  eval("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
  GtkWidget* widget = GTK_WIDGET(view());
  int draws = 0;
  const gulong counting = g_signal_connect_after(
      widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return FALSE;
      }),
      &draws);
  gtk_widget_queue_draw(widget);
  EXPECT_TRUE(waitUntil("until the window has drawn the page's frame", [&] { return draws > 0; }));
  g_signal_handler_disconnect(widget, counting);
  gdk_display_sync(gtk_widget_get_display(widget));
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  const auto pixels =
      adopt(gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), 0, 0, width, height));
  EXPECT_NE(pixels, nullptr) << "the window's pixels cannot be read";
  if (pixels) {
    cairo_t* cr = cairo_create(surface);
    gdk_cairo_set_source_pixbuf(cr, pixels.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return surface;
}

void PageTest::TearDown() {
  // An error that escaped the page fails the test that raised it, as an
  // exception fails a Node test, unless the test provoked it on purpose.
  if (loaded_ && !provokesErrors_) {
    const ScriptResult errors =
        run_script(view(), "return window.__observed ? __observed.errors : []", patience_ms());
    if (!errors.timed_out && errors.error.empty() && errors.value != nlohmann::json::array())
      ADD_FAILURE() << "the page raised uncaught errors: " << errors.value.dump();
  }
  page_.reset();
  station_.reset();
}

void PageTest::writeStationConfig(const std::string& text) { station_->writeConfig(text); }

void PageTest::addScript(const std::string& source) {
  add_document_start_script(view(), source.c_str());
}

void PageTest::loadPage() {
  ASSERT_TRUE(page_->load(patience_ms())) << "the start page did not load";
  loaded_ = true;
  // The view stops loading before the page's modules are fetched; they have
  // run once the document is complete.
  ASSERT_TRUE(waitUntil("until the page's modules have run (the document complete)",
                        [&] { return eval("return document.readyState") == "complete"; }));
  eval("return (" + read_text(KETTLEBAY_TEST_JS_DIR "/page_names.js") + "\n)");
  eval(read_text(KETTLEBAY_TEST_JS_DIR "/helpers.js"));
}

void PageTest::restartWebProcess() {
  webkit_web_view_terminate_web_process(view());
  loadPage();
}

nlohmann::json PageTest::eval(const std::string& body) {
  // Twice the patience: a heavy script on a machine running thirty tests
  // side by side takes several times as long as alone.
  const ScriptResult result = run_script(view(), body, 2 * patience_ms());
  if (result.timed_out) ADD_FAILURE() << "script did not finish: " << body;
  if (!result.error.empty()) ADD_FAILURE() << "script failed: " << result.error << "\n" << body;
  return result.timed_out || !result.error.empty() ? nlohmann::json() : result.value;
}

}  // namespace kettlebay::testing
