// The file that keeps the serves the server has not yet taken: written whole
// and private, gone when empty, a bad one never stops the display, and one
// that cannot be written gives way to its fallback.
#include "kept_list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "temp_dir.h"

namespace kettlebay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class KeptServesFile : public ::testing::Test {
 protected:
  TempDir temp_;
  const std::string dir_ = temp_.path();
  const std::string path_ = dir_ + "/state/kettlebay/serves.json";
  const std::string fallback_ = dir_ + "/runtime/kettlebay/serves.json";
};

TEST_F(KeptServesFile, KeepsTheListPrivateAndWholeAndRemovesItWhenEmpty) {
  KeptListStore store(kKeptServes, path_, fallback_);
  EXPECT_EQ(store.load(), json::array());  // none yet
  const json serves =
      json::parse(R"([{"text": "{\"type\":\"serve\"}", "orderId": "a", "sent": true},
                                      {"text": "b", "orderId": null, "sent": false}])");
  store.save(serves);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(load_kept_list(kKeptServes, path_), serves);
  // Replaced, not appended to.
  store.save(json::parse(R"([{"text": "c"}])"));
  EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), json::parse(R"([{"text": "c"}])"));
  store.save(json::array());
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator());
  EXPECT_FALSE(fs::exists(fallback_));
}

// Each case leaves the state folder unwritable in its own way; the tests run
// as root, whom a folder's permissions do not stop.
TEST_F(KeptServesFile, AFileThatCannotBeWrittenGivesWayToTheFallbackAndSaysWhyOnce) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::function<void(const std::string& path)> mend;
    const char* reason;
  };
  const Case cases[] = {
      {"its file is a folder",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directories(path + "/x");
       },
       [](const std::string& path) { fs::remove_all(path); }, "directory"},
      {"its folder is a file",
       [](const std::string& path) {
         fs::remove_all(fs::path(path).parent_path());
         std::ofstream(fs::path(path).parent_path()) << "x";
       },
       [](const std::string& path) { fs::remove(fs::path(path).parent_path()); },
       "Not a directory"},
  };
  const json old_list = json::parse(R"([{"text": "old"}])");
  const json one = json::parse(R"([{"text": "one"}])");
  const json two = json::parse(R"([{"text": "one"}, {"text": "two"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    KeptListStore(kKeptServes, path_, fallback_).save(old_list);
    c.spoil(path_);
    KeptListStore store(kKeptServes, path_, fallback_);
    ::testing::internal::CaptureStderr();
    store.save(one);
    store.save(two);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kettlebay: kept serves " + path_ + ": cannot write it: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("keeping them in " + fallback_), std::string::npos) << said;
    // A display started again (after a crash of the main process) finds them.
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), two);

    // Emptied, the fallback says so: the older list must not come back.
    store.save(json::array());
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), json::array());

    // Once the file can be written again it takes the list back, with a line.
    c.mend(path_);
    ::testing::internal::CaptureStderr();
    store.save(one);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("written again"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(fallback_));
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), one);
  }
}

TEST_F(KeptServesFile, WithNoPlaceToWriteTheServesStayInMemoryAndThatIsSaid) {
  fs::create_directories(path_);  // a folder where the file should be
  fs::create_directories(fs::path(fallback_).parent_path().parent_path());
  std::ofstream(fs::path(fallback_).parent_path()) << "x";  // a file where its folder should be
  KeptListStore store(kKeptServes, path_, fallback_);
  ::testing::internal::CaptureStderr();
  store.save(json::parse(R"([{"text": "one"}])"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("nor " + fallback_ + ": Not a directory; keeping them in memory only"),
            std::string::npos)
      << said;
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
    fs::remove_all(path_ + ".bad");
    c.make(path_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_kept_list(kKeptServes, path_), json::array());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kettlebay: kept serves " + path_ + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("moved aside to " + path_ + ".bad"), std::string::npos) << said;
    // Aside, it is never read again: the next start finds no file.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(fs::exists(path_ + ".bad"));
    EXPECT_EQ(load_kept_list(kKeptServes, path_), json::array());
  }
}

TEST_F(KeptServesFile, DoneLinesAreKeptBesideTheServesInAFileOfTheirOwn) {
  const std::string beside = kept_list_path(dir_ + "/state/kettlebay", kKeptDoneLines);
  EXPECT_EQ(beside, dir_ + "/state/kettlebay/done-lines.json");
  const json lines = json::parse(R"([{"order": "a", "name": "Fries", "key": "k", "count": 2}])");
  KeptListStore(kKeptDoneLines, beside, kept_list_path(dir_ + "/runtime/kettlebay", kKeptDoneLines))
      .save(lines);
  KeptListStore(kKeptServes, path_, fallback_).save(json::parse(R"([{"text": "s"}])"));
  EXPECT_EQ(KeptListStore(kKeptDoneLines, beside, fallback_).load(), lines);
  // A list of anything but objects is set aside, in the done lines' words.
  std::ofstream(beside) << R"([{"order": "a"}, 7])";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load_kept_list(kKeptDoneLines, beside), json::array());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("kept done lines " + beside + ": not a list of at most 10000 done lines"),
            std::string::npos)
      << said;
  EXPECT_EQ(load_kept_list(kKeptServes, path_), json::parse(R"([{"text": "s"}])"));
}

}  // namespace
}  // namespace kettlebay
