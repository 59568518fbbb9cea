// Scripts that the host puts into the page ahead of the page's own.
#pragma once

#include <webkit2/webkit2.h>

namespace kettlebay {

// Adds `source` to run at document start in the top frame only, before any
// script of the page; frames inside the page never get it.
void add_document_start_script(WebKitWebView* view, const char* source);

}  // namespace kettlebay
