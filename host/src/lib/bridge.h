// The command bridge: the page's `hostBridge.invoke(command, args)`, and the
// host side that checks each call and answers it.
#pragma once

#include <webkit2/webkit2.h>

#include "opener.h"
#include "shell_config.h"
#include "station_service.h"

namespace kettlebay {

class LinkRelay;

// Installs `hostBridge` in the view's main frame, ahead of every page script,
// and answers its calls with the commands that `config` (which must outlive
// the view) grants the window. The lists that the page keeps are kept in
// files of `kept_folder` too, and those found there are its first; an empty
// name keeps them in memory only. The station service tells `relay` (null:
// none) where the link goes, and hands the page's ticks to `on_alive`.
// Before the view loads anything. False, with
// nothing installed, when the system gives no random numbers for the
// bridge's secret.
bool install_bridge(WebKitWebView* view, const ShellConfig& config, OpenLink open_link,
                    const std::string& kept_folder, LinkRelay* relay, PageAlive on_alive = {});

}  // namespace kettlebay
