/*
 * Keeps JSON lists on disk across restarts, with a second place to write when the first fails. A
 * KeptList supplies the names and checks, so the same code serves each list. load() reads the
 * fallback if that file exists, otherwise the main file, and load_kept_list() filters the entries
 * through good_entries(). save() tries the main file first and turns to the fallback only on
 * failure, both times through replace_file(). where_ records which place holds the list; load()
 * must run before the first save(), or a fallback left by an earlier run would go unnoticed and
 * win at the next start.
 */
#include "kept_list_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "gobject_ptr.h"
#include "page_json.h"
#include "read_file.h"
#include "station_log.h"
#include "write_file.h"

namespace kettlebay {
namespace {

void report(const KeptList& list, const std::string& path, const std::string& what) {
  say(Event::kOther, "kept " + std::string(list.what) + " " + path + ": " + what);
}

// Replaces the file of `list` at `path` with `entries`, or removes it for an
// empty list unless `keep_empty`; the system's reason if that fails.
std::string replace_file(const KeptList& list, const std::string& path,
                         const nlohmann::json& entries, bool keep_empty) {
  if (entries.empty() && !keep_empty) {
    // A file already gone counts as success, so saving an empty list twice in a row reports
    // nothing.
    if (g_remove(path.c_str()) != 0 && errno != ENOENT) return g_strerror(errno);
    return {};
  }
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  // Mode 0700 applies only to folders created here; an existing one keeps its own. In the write
  // below, the replace handler turns invalid UTF-8 into U+FFFD, where the default dump() would
  // throw.
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return g_strerror(errno);
  // Readable by its owner only: the serves are the station's business.
  return write_whole_file(path,
                          entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          0600, list.durable);
}

}  // namespace

bool is_serve(const nlohmann::json& entry) {
  const auto text = entry.is_object() ? entry.find("text") : entry.end();
  return entry.is_object() && text != entry.end() && text->is_string();
}

namespace {

// The member `name` of `entry`, an object, where it passes `check`.
bool member_is(const nlohmann::json& entry, const char* name,
               bool (*check)(const nlohmann::json&)) {
  const auto member = entry.find(name);
  return member != entry.end() && check(*member);
}

bool is_text(const nlohmann::json& value) { return value.is_string(); }
bool is_number(const nlohmann::json& value) { return value.is_number(); }
bool is_order(const nlohmann::json& value) { return value.is_string() || value.is_number(); }

bool is_texts(const nlohmann::json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), is_text);
}

// Accepts {"a": [{"modifiers": ["x"]}, {}]}: an entry may lack "modifiers", but if present it must
// be a list of strings. An empty map or an empty item list passes too.
bool is_item_map(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  for (const auto& [name, entries] : value.items()) {
    if (!entries.is_array()) return false;
    for (const auto& entry : entries) {
      if (!entry.is_object()) return false;
      if (const auto modifiers = entry.find("modifiers");
          modifiers != entry.end() && !is_texts(*modifiers))
        return false;
    }
  }
  return true;
}

// The entries of `read` that are `list`'s and not the same as one before,
// the first kMaxKeptEntries of them.
nlohmann::json good_entries(const KeptList& list, const nlohmann::json& read) {
  nlohmann::json entries = nlohmann::json::array();
  std::set<std::string> seen;
  for (const auto& entry : read) {
    // The validity check must come before the lookup below: at() throws on a missing member, and
    // the list's own check has by then proved that its unique member is there.
    if (entries.size() >= kMaxKeptEntries || !list.valid_entry(entry)) continue;
    // The serialized value is the key, so the order 7 and the order "7" stay distinct. Of two
    // equal ones the first is kept.
    if (list.unique && !seen.insert(entry.at(list.unique).dump()).second) continue;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

bool is_done_line(const nlohmann::json& entry) {
  return entry.is_object() && member_is(entry, "order", is_order) &&
         member_is(entry, "name", is_text) && member_is(entry, "key", is_text) &&
         member_is(entry, "count", is_number);
}

bool is_had_items(const nlohmann::json& entry) {
  return entry.is_object() && member_is(entry, "order", is_order) &&
         member_is(entry, "items", is_item_map);
}

bool is_flags_seen(const nlohmann::json& entry) {
  return entry.is_object() && member_is(entry, "order", is_order) &&
         member_is(entry, "lines", is_texts);
}

bool is_released(const nlohmann::json& entry) {
  // The number check runs first because get<double>() would throw on a string. 0 passes, -1 does
  // not.
  return entry.is_object() && member_is(entry, "order", is_order) &&
         member_is(entry, "late", is_number) && entry.at("late").get<double>() >= 0;
}

bool is_object_entry(const nlohmann::json& entry) { return entry.is_object(); }

// Uses taken_entry, not valid_entry, so an entry accepted here may still be dropped when read
// back: a done line {} passes now but fails is_done_line() at the next load.
bool is_kept_list(const KeptList& list, const nlohmann::json& value) {
  return value.is_array() && value.size() <= kMaxKeptEntries &&
         std::all_of(value.begin(), value.end(), list.taken_entry);
}

std::string kept_list_path(const std::string& folder, const KeptList& list) {
  GCharPtr path(g_build_filename(folder.c_str(), list.file_name, nullptr));
  return path.get();
}

std::string kept_lists_folder() {
  GCharPtr path(g_build_filename(g_get_user_state_dir(), "kettlebay", nullptr));
  return path.get();
}

std::string fallback_kept_lists_folder() {
  GCharPtr path(g_build_filename(g_get_user_runtime_dir(), "kettlebay", nullptr));
  return path.get();
}

// Each branch below either sets `problem` or returns. Only a list from which nothing was dropped
// leaves early, its file untouched; the rest share the steps that move the file aside.
nlohmann::json load_kept_list(const KeptList& list, const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return nlohmann::json::array();
  std::string problem;
  nlohmann::json entries = nlohmann::json::array();
  // A folder, a FIFO or a device: nothing a display wrote, and a FIFO or a
  // device would read as nothing, or never end.
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    problem = "not a regular file";
  } else if (const TextFile file = read_text_file(path); !file.text) {
    problem = file.error;
  } else if (const nlohmann::json read = parse_page_json(*file.text); read.is_discarded()) {
    problem = "not JSON";
  } else if (!read.is_array()) {
    problem = std::string("not a list of ") + list.what;
  } else if (entries = good_entries(list, read); entries.size() < read.size()) {
    const std::string twice = list.unique ? ", or the same as one before" : "";
    const std::string beyond = read.size() > kMaxKeptEntries
                                   ? ", or beyond the " + std::to_string(kMaxKeptEntries) + " kept"
                                   : "";
    // With 10003 valid, distinct entries, 10000 are kept and the line says "3 of its 10003 entries
    // dropped".
    problem = std::to_string(read.size() - entries.size()) + " of its " +
              std::to_string(read.size()) + " entries dropped (not " + list.what + twice + beyond +
              ")";
  } else {
    return read;
  }
  const std::string aside = path + ".bad";
  // The rename comes before the good entries are written back to the same path; the other way
  // round, it would carry off the new list and the original would be lost. An earlier ".bad" file
  // is replaced.
  const bool moved = g_rename(path.c_str(), aside.c_str()) == 0;
  // With no good entry left, nothing is written, and the next start finds no file at `path` once
  // the move has succeeded.
  if (!entries.empty()) {
    // The good entries must outlive the next crash as well.
    const std::string unwritten = replace_file(list, path, entries, false);
    problem += "; " + std::to_string(entries.size()) + " kept" +
               (unwritten.empty() ? "" : " in memory only (" + unwritten + ")");
  }
  report(list, path, problem + (moved ? "; moved aside to " + aside : "; cannot move it aside"));
  return entries;
}

// Only a reference to `list` is held, so it must outlive the store, as the constants in the header
// do.
KeptListStore::KeptListStore(const KeptList& list, std::string path, std::string fallback)
    : list_(list), path_(std::move(path)), fallback_(std::move(fallback)) {}

nlohmann::json KeptListStore::load() {
  // A fallback file is removed once the main file is written again, so its presence means that it
  // holds the newer list.
  where_ = g_file_test(fallback_.c_str(), G_FILE_TEST_EXISTS) ? Where::kFallback : Where::kFile;
  return load_kept_list(list_, where_ == Where::kFallback ? fallback_ : path_);
}

void KeptListStore::save(const nlohmann::json& entries) {
  const std::string problem = replace_file(list_, path_, entries, false);
  if (problem.empty()) {
    // Reached from kMemory as well as kFallback, so the fallback file may not exist; the result of
    // removing it is ignored.
    if (where_ != Where::kFile) {
      g_remove(fallback_.c_str());
      report(list_, path_, "written again; " + fallback_ + " removed");
      where_ = Where::kFile;
    }
    return;
  }
  // The fallback holds the list even when it is empty: the file that could
  // not be replaced holds an older one, which must not come back.
  const std::string fallback_problem = replace_file(list_, fallback_, entries, true);
  const Where now = fallback_problem.empty() ? Where::kFallback : Where::kMemory;
  // Only a change of place is reported: if ten saves in a row end in the fallback, the first says
  // so and the other nine are silent.
  if (now != where_)
    report(
        list_, path_,
        "cannot write it: " + problem +
            (now == Where::kFallback ? "; keeping them in " + fallback_ + " until it can be written"
                                     : "; nor " + fallback_ + ": " + fallback_problem +
                                           "; keeping them in memory only"));
  where_ = now;
}

}  // namespace kettlebay
