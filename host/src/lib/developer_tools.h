// Whether the engine's developer tools are on: the inspector (Ctrl+Shift+I)
// and its console run script in the page, so anyone at a station's
// keyboard could send the production server serves of their own making.
// They are off unless the station configuration asks for them
// ("DeveloperTools": true, a development setting) or whoever starts the
// display sets the engine's own remote-inspector variable for it.
#pragma once

#include <string>
#include <vector>

namespace kettlebay {

// The engine's variables that start its remote inspector.
inline constexpr const char* kRemoteInspectorVariables[] = {"WEBKIT_INSPECTOR_SERVER",
                                                            "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Takes "DeveloperTools" from the configuration's text; a member that
// cannot be used is described in `problems` and leaves the tools off. A
// text that is not a JSON object gives no problem: the page reports it.
bool parse_developer_tools(const std::string& text, std::vector<std::string>* problems);

// Whether whoever started the display set one of the engine's
// remote-inspector variables for it.
bool remote_inspector_asked();

}  // namespace kettlebay
