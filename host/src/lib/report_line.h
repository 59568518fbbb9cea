// The display's reports on standard error, one line each.
#pragma once

#include <string>

namespace kettlebay {

// The report as one line of the journal, "kettlebay: " and the text: control
// characters (a server's close reason may hold line breaks) become spaces,
// and a long text is cut.
std::string report_line(const std::string& text);

}  // namespace kettlebay
