// Any argument object for read_file: the answer is always a text, an error
// text has one of the known forms, and a file's text is valid UTF-8.
//
// Paths are read relative to a scratch folder holding a few files; paths
// that could reach the rest of the machine (absolute, "..", devices) are
// skipped, so that fuzzing never reads endless devices or private files.
// The folder becomes the working directory: give corpus folders as absolute paths.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "read_file.h"
#include "utf8.h"

using namespace kettlebay;

namespace {

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool known_error(const std::string& text) {
  return starts_with(text, "invalid args `path` for command `read_file`: ") ||
         text == "file name contained an unexpected NUL byte" ||
         text == "stream did not contain valid UTF-8" ||
         (text.find(" (os error ") != std::string::npos && text.back() == ')');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/kettlebay-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  std::ofstream("text") << "{\"KVSNum\": 1}\n";
  std::ofstream("bom") << "\xEF\xBB\xBF{}";
  std::ofstream("latin1") << "caf\xE9";
  std::ofstream("empty");
  std::filesystem::create_directory("folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto args = nlohmann::json::parse(data, data + size, nullptr, false);
  if (args.is_discarded()) return 0;
  if (args.is_object() && args.contains("path") && args["path"].is_string()) {
    const std::string path = args["path"].get<std::string>();
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) return 0;
  }
  const CommandAnswer answer = read_file_command(args);
  if (!answer.value.is_string()) std::abort();
  const std::string text = answer.value.get<std::string>();
  if (answer.ok ? !is_valid_utf8(text) : !known_error(text)) std::abort();
  return 0;
}
