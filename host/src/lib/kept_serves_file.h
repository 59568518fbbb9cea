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

// Where they are kept while the state folder cannot be written (read-only,
// full, or its file replaced by a folder): $XDG_RUNTIME_DIR/kettlebay/
// serves.json, which outlives the display's main process for as long as
// the user's session runs.
std::string fallback_kept_serves_path();

// The kept serves on disk: in `path`, or, while that cannot be written, in
// `fallback`, whose list is then the newer one.
class KeptServesStore {
 public:
  KeptServesStore(std::string path, std::string fallback);

  // The list kept last (load_kept_serves): the fallback's if it has one,
  // else the file's.
  nlohmann::json load();

  // Replaces the kept list with `serves` at once (a reader finds the old
  // list or the new one, never a mix), readable by its owner only; an empty
  // list removes the file. When `path` cannot be written the list goes to
  // the fallback instead, and standard error says once, with the system's
  // reason, where they are kept and why; again once when `path` takes them
  // back. Should both fail, the serves stay with the running display only.
  void save(const nlohmann::json& serves);

 private:
  // Where the list stands now; each change is said once.
  enum class Where { kFile, kFallback, kMemory };
  std::string path_;
  std::string fallback_;
  Where where_ = Where::kFile;
};

}  // namespace kettlebay
