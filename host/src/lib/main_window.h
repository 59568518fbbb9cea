// The window `main` holding the web view: the 1024x768 content area the
// board was drawn for, or the whole screen when the station fills it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell_config.h"

namespace kettlebay {

// Builds the window around `view` with every setting of `config` and shows
// it when the configuration says so. The window owns the view; destroying
// either destroys both. `config` must outlive the window: its realize
// handler and its icon read it later.
GtkWidget* create_main_window(const ShellConfig& config, WebKitWebView* view);

// Opens the web inspector in its own window, or closes it when it is open.
void toggle_inspector(WebKitWebView* view);

}  // namespace kettlebay
