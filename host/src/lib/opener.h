// The desktop opener: links to other origins leave the view for the desktop's
// default handler, and the main frame stays on the app origin.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "command.h"

namespace kettlebay {

// How a link is handed to the desktop.
using OpenLink = void (*)(const char* uri);

// Web, e-mail and telephone links: the ones the desktop's default handler takes.
bool is_external_link(std::string_view uri);

// Whether a frame of the view may navigate to `uri`: the app origin itself,
// and the local documents a frame can hold (about:, data:, blob:).
bool is_navigation_allowed(std::string_view uri);

// Opens `uri` with the desktop's default handler, without waiting for it.
void open_with_default_handler(const char* uri);

// The opener's commands, granted by "opener:default": opener.open_url
// ({"url": web, e-mail or telephone link}) and opener.reveal_file ({"path":
// absolute path}: its folder in the file manager), both through `open`.
CommandRows opener_commands(OpenLink open);

// Refuses every navigation that would leave the app origin, and hands the
// external links that the user follows to `open`: a script in the main frame
// sends link clicks through the bridge (installed before it), and the view's
// navigation policy catches the rest (a click, never a script's navigation).
void install_opener(WebKitWebView* view, OpenLink open);

}  // namespace kettlebay
