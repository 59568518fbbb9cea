// The file that keeps the serves the server has not yet taken: written whole
// and private, gone when empty, and a bad one never stops the display.
#include "kept_serves_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kettlebay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs load_kept_serves and save_kept_serves against real files in a temporary directory made for
// each test and deleted after it. SetUp only composes a path two folders deep, so the first save
// has to create those folders itself. One test follows a list through saving, loading, replacing
// and emptying; the other plants unusable files and expects an empty list, one line on stderr and
// the file moved to a name ending in .bad.
class KeptServesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the XXXXXX in place.
    char dir[] = "/tmp/kettlebay-kept-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    path_ = dir_ + "/state/kettlebay/serves.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_, path_;
};

TEST_F(KeptServesFile, KeepsTheListPrivateAndWholeAndRemovesItWhenEmpty) {
  EXPECT_EQ(load_kept_serves(path_), json::array());  // none yet
  const json serves =
      json::parse(R"([{"text": "{\"type\":\"serve\"}", "orderId": "a", "sent": true},
                                      {"text": "b", "orderId": null, "sent": false}])");
  save_kept_serves(path_, serves);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(load_kept_serves(path_), serves);
  // Replaced, not appended to.
  save_kept_serves(path_, json::parse(R"([{"text": "c"}])"));
  EXPECT_EQ(load_kept_serves(path_), json::parse(R"([{"text": "c"}])"));
  save_kept_serves(path_, json::array());
  EXPECT_FALSE(fs::exists(path_));
  // A default-constructed directory_iterator is the end iterator, so equality means the folder is
  // empty: no temporary file is left beside the removed list.
  EXPECT_EQ(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator());
}

TEST_F(KeptServesFile, SetsABadFileAsideWithOneLineAndStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  const auto text = [](std::string bytes) {
    return [bytes](const std::string& path) { std::ofstream(path, std::ios::binary) << bytes; };
  };
  // Whole entries of 18 bytes are added until the text passes 16 MiB (16 << 20 = 16777216 bytes).
  // The result is valid JSON with far more than 10000 serves, yet the size is what must be
  // reported.
  std::string big = "[";
  while (big.size() <= (16u << 20)) big += R"({"text": "serve"},)";
  big += R"({"text": "last"}])";
  const Case cases[] = {
      {"empty", text(""), "not JSON"},
      {"not JSON", text("[{\"text\": "), "not JSON"},
      {"an object", text(R"({"text": "a"})"), "not a list of at most 10000 serves"},
      {"a serve without its text", text(R"([{"text": "a"}, {"orderId": 1}])"),
       "not a list of at most 10000 serves"},
      {"too large", text(big), "larger than the limit"},
      {"unreadable", [](const std::string& path) { fs::create_directories(path); },
       "Is a directory"},
  };
  fs::create_directories(fs::path(path_).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its file here; without the removal, the check for a .bad file below
    // could pass on that old one.
    fs::remove_all(path_ + ".bad");
    c.make(path_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_kept_serves(path_), json::array());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kettlebay: kept serves " + path_ + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("moved aside to " + path_ + ".bad"), std::string::npos) << said;
    // Aside, it is never read again: the next start finds no file.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(fs::exists(path_ + ".bad"));
    EXPECT_EQ(load_kept_serves(path_), json::array());
  }
}

}  // namespace
}  // namespace kettlebay
