// The web view that shows the page: its engine settings, the app origin and
// the navigation policy. Used by the window and by the page tests alike.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "opener.h"
#include "shell_config.h"
#include "station_service.h"

namespace kettlebay {

class LinkRelay;

// Creates the view, not yet loaded, as a floating widget for a container to
// take, with the bridge and the opener installed. `config` must outlive the
// view. Scripts added to its user content manager before load_start_page()
// run ahead of the page's own. The lists the page keeps through the host go
// to files in `kept_folder` too (none: in memory only). The page's link goes
// through `relay`, which must outlive the view (null: straight to the
// server, without the check for one gone silent). The page's ticks go to
// `on_alive`. Null when the bridge
// cannot be made (the system gives no random numbers).
WebKitWebView* create_app_web_view(const ShellConfig& config, OpenLink open_link,
                                   const std::string& kept_folder, LinkRelay* relay,
                                   PageAlive on_alive = {});

void load_start_page(WebKitWebView* view);

// Dispatches the event `name` on the window of the app's page in `view`
// (nothing while the view shows another page).
void dispatch_page_event(WebKitWebView* view, const char* name);

}  // namespace kettlebay
