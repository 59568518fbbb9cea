#include "kept_list_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "gobject_ptr.h"
#include "read_file.h"
#include "report_line.h"

namespace kettlebay {
namespace {

void report(const KeptList& list, const std::string& path, const std::string& what) {
  std::fprintf(stderr, "%s\n", report_line("kept " + std::string(list.what) + " " + path + ": " + what).c_str());
  std::fflush(stderr);
}

// Replaces the file at `path` with `entries`, or removes it for an empty list
// unless `keep_empty`; the system's reason if that fails.
std::string replace_file(const std::string& path, const nlohmann::json& entries, bool keep_empty) {
  if (entries.empty() && !keep_empty) {
    if (g_remove(path.c_str()) != 0 && errno != ENOENT) return g_strerror(errno);
    return {};
  }
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return g_strerror(errno);
  const std::string text = entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Written to a new file that then takes the old one's place, flushed to
  // the disk first: a crash or a power cut leaves one whole list.
  GError* raw_error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0600, &raw_error)) {
    const GErrorPtr error(raw_error);
    return error->message;
  }
  return {};
}

}  // namespace

bool is_serve_list(const nlohmann::json& value) {
  if (!is_done_line_list(value)) return false;
  for (const auto& serve : value) {
    const auto text = serve.is_object() ? serve.find("text") : serve.end();
    if (!serve.is_object() || text == serve.end() || !text->is_string()) return false;
  }
  return true;
}

bool is_done_line_list(const nlohmann::json& value) {
  if (!value.is_array() || value.size() > kMaxKeptEntries) return false;
  return std::all_of(value.begin(), value.end(), [](const auto& entry) { return entry.is_object(); });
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

nlohmann::json load_kept_list(const KeptList& list, const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return nlohmann::json::array();
  const TextFile file = read_text_file(path);
  std::string problem;
  nlohmann::json entries;
  if (!file.text) {
    problem = file.error;
  } else {
    entries = nlohmann::json::parse(*file.text, nullptr, false);
    if (entries.is_discarded())
      problem = "not JSON";
    else if (!list.valid(entries))
      problem = "not a list of at most " + std::to_string(kMaxKeptEntries) + " " + list.what;
  }
  if (problem.empty()) return entries;
  const std::string aside = path + ".bad";
  const bool moved = g_rename(path.c_str(), aside.c_str()) == 0;
  report(list, path, problem + (moved ? "; moved aside to " + aside : "; cannot move it aside"));
  return nlohmann::json::array();
}

KeptListStore::KeptListStore(const KeptList& list, std::string path, std::string fallback)
    : list_(list), path_(std::move(path)), fallback_(std::move(fallback)) {}

nlohmann::json KeptListStore::load() {
  where_ = g_file_test(fallback_.c_str(), G_FILE_TEST_EXISTS) ? Where::kFallback : Where::kFile;
  return load_kept_list(list_, where_ == Where::kFallback ? fallback_ : path_);
}

void KeptListStore::save(const nlohmann::json& entries) {
  const std::string problem = replace_file(path_, entries, false);
  if (problem.empty()) {
    if (where_ != Where::kFile) {
      g_remove(fallback_.c_str());
      report(list_, path_, "written again; " + fallback_ + " removed");
      where_ = Where::kFile;
    }
    return;
  }
  // The fallback holds the list even when it is empty: the file that could
  // not be replaced holds an older one, which must not come back.
  const std::string fallback_problem = replace_file(fallback_, entries, true);
  const Where now = fallback_problem.empty() ? Where::kFallback : Where::kMemory;
  if (now != where_)
    report(list_, path_, "cannot write it: " + problem +
                      (now == Where::kFallback
                           ? "; keeping them in " + fallback_ + " until it can be written"
                           : "; nor " + fallback_ + ": " + fallback_problem +
                                 "; keeping them in memory only"));
  where_ = now;
}

}  // namespace kettlebay
