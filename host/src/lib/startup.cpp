#include "startup.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app_web_view.h"
#include "main_window.h"
#include "opener.h"
#include "shell_config.h"

namespace kettlebay {
namespace {

constexpr int kFatalStatus = 101;
constexpr size_t kConfigThreadStack = 8 * 1024 * 1024;

int fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kFatalStatus;
}

int run_failed(const char* description) {
  return fatal(std::string("error while running kettlebay application: ") + description);
}

struct ConfigJob {
  ShellConfig config;
  bool ok = false;
};

void* build_config_thread(void* job_ptr) {
  auto* job = static_cast<ConfigJob*>(job_ptr);
  job->ok = build_shell_config(&job->config);
  return nullptr;
}

struct Running {
  GtkWidget* window = nullptr;
  const char* failure = nullptr;
};

gboolean on_stop_signal(gpointer running_ptr) {
  auto* running = static_cast<Running*>(running_ptr);
  // A kiosk is stopped by a signal; that ends the display as a close does.
  if (running->window) gtk_widget_destroy(running->window);
  return G_SOURCE_CONTINUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer running_ptr) {
  auto* running = static_cast<Running*>(running_ptr);
  // Without its web process the window would stay blank for the rest of the
  // service; ending with the failure status lets the supervisor start it again.
  running->failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                         ? "the web process exceeded its memory limit"
                         : "the web process ended unexpectedly";
  gtk_main_quit();
}

void on_window_destroyed(GtkWidget*, gpointer running_ptr) {
  static_cast<Running*>(running_ptr)->window = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

int run() {
  // 1. The shell: the toolkit and its connection to the display.
  if (!gtk_init_check(nullptr, nullptr)) return run_failed("cannot open display");

  // 2-3. The opener and the command handler (the bridge) are installed in
  // the web view as it is made, in step 5.

  // 4. The configuration, on a thread of its own whose stack is large
  // enough for decompressing the embedded data.
  ConfigJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigThreadStack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attr, build_config_thread, &job);
  pthread_attr_destroy(&attr);
  if (error)
    return fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  if (!job.ok) return fatal("failed to create the generated configuration");

  // 5. The window `main` with its web view, then the start page. The
  // identifier names the window's class, which desktops match to the
  // installed desktop entry of the same name.
  g_set_prgname(std::string(job.config.identifier).c_str());
  Running running;
  WebKitWebView* view = create_app_web_view(job.config, open_with_default_handler);
  running.window = create_main_window(job.config, view);
  g_signal_connect(running.window, "destroy", G_CALLBACK(on_window_destroyed), &running);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &running);
  const guint term = g_unix_signal_add(SIGTERM, on_stop_signal, &running);
  const guint intr = g_unix_signal_add(SIGINT, on_stop_signal, &running);
  load_start_page(view);

  // 6. The event loop, until the window is gone.
  gtk_main();
  g_source_remove(term);
  g_source_remove(intr);
  if (running.window) gtk_widget_destroy(running.window);
  return running.failure ? run_failed(running.failure) : 0;
}

}  // namespace kettlebay
