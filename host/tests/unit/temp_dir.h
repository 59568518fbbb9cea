// A folder of a test's own under /tmp, removed with all it holds at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kettlebay {

class TempDir {
 public:
  TempDir() {
    char path[] = "/tmp/kettlebay-test-XXXXXX";
    if (!mkdtemp(path)) throw std::runtime_error("cannot make a folder in /tmp");
    path_ = path;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kettlebay
