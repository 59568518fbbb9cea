// Lists the page hands the host to keep on disk, so that they outlive a
// crash of the display's main process too: the serve notices the server has
// not yet been seen to take (a serve made while the server was away, or sent
// on a link that died), the item lines a cook has marked done, and what the
// cook has had of each ticket (its items, for the marks of lines changed
// since; its flagged lines seen), and the orders for later that came onto
// the board, with how late.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kettlebay {

// The longest list kept: far above a day's serves or marks.
inline constexpr size_t kMaxKeptEntries = 10000;

// A serve notice: an object with a "text".
bool is_serve(const nlohmann::json& entry);
// A line marked done: its order, its item's "name", its line's "key" and
// its "count".
bool is_done_line(const nlohmann::json& entry);
// What the cook had of a ticket: its order and its "items", an item map as
// the server sends one (each item a list of entries, an entry's
// "modifiers" a list of texts), so that a mark of a change is made against
// the items the cook truly had.
bool is_had_items(const nlohmann::json& entry);
// The flagged lines the cook has seen on a ticket: its order and its
// "lines", a list of texts.
bool is_flags_seen(const nlohmann::json& entry);
// An order for later that came onto the board: its order and how "late" it
// came, in milliseconds (0 for on time).
bool is_released(const nlohmann::json& entry);
// Any object: what the page hands over of a list other than the serves.
// (The page keeps what it shows, however a server shaped it; only what is
// read back from disk must pass its list's full check.)
bool is_object_entry(const nlohmann::json& entry);

// What a store keeps: what its entries are, as the reports name them, its
// file's name, the check that each entry read back must pass, and the one
// that each entry the page hands over must; the page's commands
// for it (station.keep_<name> {"<member>": [...]} and station.kept_<name>);
// whether each list written is flushed to the disk before it takes the
// old one's place; and the member no two entries of a list read back may
// share (a serve kept twice would go out twice), or null. What a power cut may lose without harm (a
// mark shown again, a banner flashing again) is not: it changes with every update of a rush, and a
// flush can hold the main loop for tens of milliseconds on a slow card.
struct KeptList {
  const char* what;
  const char* file_name;
  bool (*valid_entry)(const nlohmann::json& entry);
  bool (*taken_entry)(const nlohmann::json& entry);
  const char* name;
  const char* member;
  bool durable;
  const char* unique = nullptr;
};

inline constexpr KeptList kKeptServes{"serves", "serves.json", is_serve, is_serve,
                                      "serves", "serves",      true,     "text"};
inline constexpr KeptList kKeptDoneLines{
    "done lines", "done-lines.json", is_done_line, is_object_entry, "done_lines", "lines", true};
inline constexpr KeptList kKeptHadItems{"items as had",  "had-items.json", is_had_items,
                                        is_object_entry, "had_items",      "tickets",
                                        false,           "order"};
inline constexpr KeptList kKeptFlagsSeen{
    "flags seen", "flags-seen.json", is_flags_seen, is_object_entry,
    "flags_seen", "tickets",         false,         "order"};
inline constexpr KeptList kKeptReleased{
    "released orders", "released.json", is_released, is_object_entry,
    "released",        "orders",        false,       "order"};
inline constexpr const KeptList* kKeptLists[] = {&kKeptServes, &kKeptDoneLines, &kKeptHadItems,
                                                 &kKeptFlagsSeen, &kKeptReleased};

// Whether `value` is a list of at most kMaxKeptEntries entries that `list`
// takes from the page.
bool is_kept_list(const KeptList& list, const nlohmann::json& value);

// The folder where the display keeps its lists: $XDG_STATE_HOME/kettlebay
// (~/.local/state/kettlebay by default), the serves in serves.json.
std::string kept_lists_folder();

// The file of `list` in `folder`.
std::string kept_list_path(const std::string& folder, const KeptList& list);

// The list kept in the file at `path`, or an empty list when there is none.
// A file that cannot be read, or that holds no list, is reported in one line
// on standard error and moved aside to `path` + ".bad", so that the display
// starts without it. A list with bad entries among good ones (or one the
// same as an entry before it, or more than kMaxKeptEntries) is moved aside
// the same way, and its good entries (the first kMaxKeptEntries) are kept:
// written back to `path` and returned, with one line that says how many
// were dropped.
nlohmann::json load_kept_list(const KeptList& list, const std::string& path);

// Where the lists are kept while the state folder cannot be written
// (read-only, full, or a file replaced by a folder): $XDG_RUNTIME_DIR/
// kettlebay, which outlives the display's main process for as long as the
// user's session runs.
std::string fallback_kept_lists_folder();

// A kept list on disk: in `path`, or, while that cannot be written, in
// `fallback`, whose list is then the newer one.
class KeptListStore {
 public:
  KeptListStore(const KeptList& list, std::string path, std::string fallback);

  // The list kept last (load_kept_list): the fallback's if it has one, else
  // the file's.
  nlohmann::json load();

  // Replaces the kept list with `entries` at once (a reader finds the old
  // list or the new one, never a mix), readable by its owner only; an empty
  // list removes the file. When `path` cannot be written the list goes to
  // the fallback instead, and standard error says once, with the system's
  // reason, where it is kept and why; again once when `path` takes it back.
  // Should both fail, the list stays with the running display only.
  void save(const nlohmann::json& entries);

 private:
  // Where the list stands now; each change is said once.
  enum class Where { kFile, kFallback, kMemory };
  const KeptList& list_;
  std::string path_;
  std::string fallback_;
  Where where_ = Where::kFile;
};

}  // namespace kettlebay
