// The serve notices that the page keeps until the server is seen to take
// them, on disk: a serve made while the server was away, or sent on a link
// that died, must outlive a crash of the display's main process too.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kettlebay {

// At most kMaxKeptServes objects, each with a "text".
bool is_serve_list(const nlohmann::json& value);

// Where the display keeps them: $XDG_STATE_HOME/kettlebay/serves.json
// (~/.local/state/kettlebay/serves.json by default).
std::string kept_serves_path();

// The serves kept in the file at `path`, or an empty list when there is
// none. A file that cannot be read, or that is not a list of serves (objects
// with a "text"), is reported in one line on standard error and moved aside
// to `path` + ".bad", so that the display starts without it.
nlohmann::json load_kept_serves(const std::string& path);

// Replaces the file at `path` with `serves` at once (a reader finds the old
// list or the new one, never a mix), readable by its owner only; an empty
// list removes it. A failure is reported in one line on standard error;
// the serves stay with the running display.
void save_kept_serves(const std::string& path, const nlohmann::json& serves);

}  // namespace kettlebay
