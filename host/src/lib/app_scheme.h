// Serves the embedded page files to a web context under the app origin.
#pragma once

#include <webkit2/webkit2.h>

#include "embedded_file.h"

namespace kettlebay {

// Registers the app scheme on `context`, answering from `table` (static data
// of the executable, which outlives every context), and tells the engine the
// scheme is secure. Must run before any view loads a page.
void register_app_scheme(WebKitWebContext* context, const EmbeddedFileTable& table);

}  // namespace kettlebay
