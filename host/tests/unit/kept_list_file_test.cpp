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
#include <iterator>

#include "temp_dir.h"

namespace kettlebay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets a fixture of its own, so the temporary folder and the two paths in it start
// clean. The main file lies under state and the fallback under runtime. Neither parent folder is
// made here: a test that saves through KeptListStore leaves that to save(), while one that writes
// to a path directly must have the folder first.
class KeptServesFile : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in the order they are declared, and dir_
  // reads temp_, then path_ and fallback_ read dir_.
  TempDir temp_;
  const std::string dir_ = temp_.path();
  const std::string path_ = dir_ + "/state/kettlebay/serves.json";
  const std::string fallback_ = dir_ + "/runtime/kettlebay/serves.json";
};

TEST_F(KeptServesFile, KeepsTheListPrivateAndWholeAndRemovesItWhenEmpty) {
  KeptListStore store(kKeptServes, path_, fallback_);
  // A missing file counts as an empty list, not as an error.
  EXPECT_EQ(store.load(), json::array());  // none yet
  // The first text is itself JSON with escaped quotes, and the second order is null, so a round
  // trip that re-reads the inner text or drops nulls would fail the comparison below.
  const json serves =
      json::parse(R"([{"text": "{\"type\":\"serve\"}", "orderId": "a", "sent": true},
                                      {"text": "b", "orderId": null, "sent": false}])");
  store.save(serves);
  // The keyword struct is needed because the function stat, called next, hides the type of the
  // same name.
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
  // write and nobody else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Read by path alone, without a store, so the list must really be in the main file and not in
  // the fallback or in the store's memory.
  EXPECT_EQ(load_kept_list(kKeptServes, path_), serves);
  // Replaced, not appended to.
  store.save(json::parse(R"([{"text": "c"}])"));
  // A new store does the reading, so nothing the first one remembers can help.
  EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), json::parse(R"([{"text": "c"}])"));
  store.save(json::array());
  EXPECT_FALSE(fs::exists(path_));
  // A default directory_iterator is the end, so equality means the folder is empty: no temporary
  // file may be left beside the list either. The folder itself must still exist, or the
  // constructor throws.
  EXPECT_EQ(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator());
  EXPECT_FALSE(fs::exists(fallback_));
}

// Each case leaves the state folder unwritable in its own way; the tests run
// as root, whom a folder's permissions do not stop.
TEST_F(KeptServesFile, AFileThatCannotBeWrittenGivesWayToTheFallbackAndSaysWhyOnce) {
  // One way to make the path unwritable: spoil does it, mend undoes it so that a later save can
  // succeed, and reason is a piece of the system's error text that the line must hold.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::function<void(const std::string& path)> mend;
    const char* reason;
  };
  const Case cases[] = {
      {"its file is a folder",
       [](const std::string& path) {
         // The file has to go first, as no folder can be made where a regular file stands. The x
         // inside keeps the new folder from being empty, which is why mend needs remove_all: a
         // plain remove refuses a folder with something in it.
         fs::remove(path);
         fs::create_directories(path + "/x");
       },
       [](const std::string& path) { fs::remove_all(path); }, "directory"},
      {"its folder is a file",
       [](const std::string& path) {
         // The list goes together with its folder, and a regular file then takes the folder's
         // name, so a path below it fails with "Not a directory". Mending removes only that file,
         // so the next save must make the folder again.
         fs::remove_all(fs::path(path).parent_path());
         std::ofstream(fs::path(path).parent_path()) << "x";
       },
       [](const std::string& path) { fs::remove(fs::path(path).parent_path()); },
       "Not a directory"},
  };
  // Three lists that differ, so that a load shows which save it came from: two on disk means the
  // second save replaced the first, and old_list coming back would mean a stale copy won.
  const json old_list = json::parse(R"([{"text": "old"}])");
  const json one = json::parse(R"([{"text": "one"}])");
  const json two = json::parse(R"([{"text": "one"}, {"text": "two"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so what the last one left, the fallback included, is cleared
    // before the next.
    fs::remove_all(dir_);
    // Written while the path is still good, as an earlier run of the display would have left it.
    KeptListStore(kKeptServes, path_, fallback_).save(old_list);
    c.spoil(path_);
    KeptListStore store(kKeptServes, path_, fallback_);
    ::testing::internal::CaptureStderr();
    // Both saves fail on the main path, and the same store makes them: the first says so, and the
    // second must reach the fallback without another line.
    store.save(one);
    store.save(two);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kettlebay: kept serves " + path_ + ": cannot write it: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // The file named is the list's own, never a temporary one beside it.
    EXPECT_EQ(said.find("serves.json."), std::string::npos) << said;
    EXPECT_NE(said.find("keeping them in " + fallback_), std::string::npos) << said;
    // A display started again (after a crash of the main process) finds them.
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), two);

    // Emptied, the fallback says so: the older list must not come back.
    store.save(json::array());
    // For the main file an empty list means no file, but here a new store has to learn from the
    // fallback's side that the list was emptied, while the main path is still spoiled.
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), json::array());

    // Once the file can be written again it takes the list back, with a line.
    c.mend(path_);
    ::testing::internal::CaptureStderr();
    // The same store again, as it is the one that reported the trouble and so has something to
    // take back.
    store.save(one);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("written again"), std::string::npos) << said;
    // The fallback must go once the main file holds the list, or a later start would find two
    // lists that can differ.
    EXPECT_FALSE(fs::exists(fallback_));
    EXPECT_EQ(KeptListStore(kKeptServes, path_, fallback_).load(), one);
  }
}

TEST_F(KeptServesFile, WithNoPlaceToWriteTheServesStayInMemoryAndThatIsSaid) {
  fs::create_directories(path_);  // a folder where the file should be
  // Two steps up from the fallback is the runtime folder. Only that one is made, which leaves the
  // name kettlebay inside it free for the plain file on the next line.
  fs::create_directories(fs::path(fallback_).parent_path().parent_path());
  std::ofstream(fs::path(fallback_).parent_path()) << "x";  // a file where its folder should be
  KeptListStore store(kKeptServes, path_, fallback_);
  ::testing::internal::CaptureStderr();
  store.save(json::parse(R"([{"text": "one"}])"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The fallback is named with its own reason, apart from the main path's, so a reader of the line
  // learns why each place failed.
  EXPECT_NE(said.find("nor " + fallback_ + ": Not a directory; keeping them in memory only"),
            std::string::npos)
      << said;
}

TEST_F(KeptServesFile, SetsABadFileAsideWithOneLineAndStartsEmpty) {
  // make puts something unusable at the path it is given, and says is the part of the line that
  // tells this fault from the others.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  // The inner lambda holds its own copy of the bytes. It runs long after text() has returned, when
  // a reference to the parameter would dangle.
  const auto text = [](std::string bytes) {
    return [bytes](const std::string& path) { std::ofstream(path, std::ios::binary) << bytes; };
  };
  // Grows just past 16 MiB (16 << 20 is 16777216 bytes) and ends as a valid list of valid serves,
  // so size is the one thing left to refuse it for.
  std::string big = "[";
  while (big.size() <= (16u << 20)) big += R"({"text": "serve"},)";
  big += R"({"text": "last"}])";
  // In "no serve at all" the first entry has no text and the second is a number, hence 2 of 2
  // dropped. The FIFO has no writer, so an ordinary blocking open for reading would hang the test:
  // the kind of file has to be found out without one.
  const Case cases[] = {
      {"empty", text(""), "not JSON"},
      {"not JSON", text("[{\"text\": "), "not JSON"},
      {"an object", text(R"({"text": "a"})"), "not a list of serves"},
      {"no serve at all", text(R"([{"orderId": 1}, 7])"),
       "2 of its 2 entries dropped (not serves, or the same as one before)"},
      {"too large", text(big), "larger than the limit"},
      {"a folder", [](const std::string& path) { fs::create_directories(path); },
       "not a regular file"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
  };
  // The cases write to the path themselves, with no store to make the folder for them.
  fs::create_directories(fs::path(path_).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the last case set aside, file or folder, so that the check for the .bad path
    // below speaks of this case alone.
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

TEST_F(KeptServesFile, AListWithBadEntriesKeepsItsGoodOnesOnDiskAndSetsTheFileAside) {
  // list picks the kind of entry, whose own rules and wording apply; kept is what load must
  // return, and says begins the line after the program's name.
  struct Case {
    const char* name;
    const KeptList* list;
    std::string text;
    json kept;
    std::string says;
  };
  std::string long_list = "[";
  json first_kept = json::array();
  // The bound is inclusive, so this makes one serve more than is kept: s0 to s10000, 10001 in all.
  // With the 7 added after the loop the file has 10002 entries, of which s10000 is beyond the
  // limit and 7 is no serve: 2 dropped.
  for (size_t n = 0; n <= kMaxKeptEntries; ++n) {
    const json serve = {{"text", "s" + std::to_string(n)}};
    long_list += serve.dump() + ",";
    if (n < kMaxKeptEntries) first_kept.push_back(serve);
  }
  long_list += R"(7])";
  // Serves are the same when their text is: the second "a" goes although its sent differs, and the
  // first stays. Of the six items as had, h2 holds no list, h3 a modifier that is not a string, h4
  // an item that is not an object, the fifth has no order and the last repeats h1: 5 dropped. Of
  // the released orders, -1, "0:30", the missing order and the second h1 go: 4 dropped.
  const Case cases[] = {
      {"a serve without its text among good ones", &kKeptServes,
       R"([{"text": "a"}, {"orderId": 1}, {"text": 5}, {"text": "b", "sent": true}])",
       json::parse(R"([{"text": "a"}, {"text": "b", "sent": true}])"),
       "kept serves " + path_ +
           ": 2 of its 4 entries dropped (not serves, or the same as one before); 2 kept; moved "
           "aside to "},
      {"a serve kept twice: sent once", &kKeptServes,
       R"([{"text": "a"}, {"text": "b"}, {"text": "a", "sent": true}])",
       json::parse(R"([{"text": "a"}, {"text": "b"}])"),
       "kept serves " + path_ +
           ": 1 of its 3 entries dropped (not serves, or the same as one before); 2 kept; "},
      {"more than the host keeps", &kKeptServes, long_list, first_kept,
       "kept serves " + path_ +
           ": 2 of its 10002 entries dropped (not serves, or the same as one before, or beyond the "
           "10000 kept); 10000 kept; "},
      {"items as had of the right shape and the wrong contents", &kKeptHadItems,
       R"([{"order": "h1", "items": {"Fries": [{}, {"modifiers": ["large"]}]}},
           {"order": "h2", "items": {"Fries": 5}}, {"order": "h3", "items": {"Tea": [{"modifiers": [1]}]}},
           {"order": "h4", "items": {"Tea": ["x"]}}, {"items": {}}, {"order": "h1", "items": {}}])",
       json::parse(R"([{"order": "h1", "items": {"Fries": [{}, {"modifiers": ["large"]}]}}])"),
       "kept items as had " + path_ +
           ": 5 of its 6 entries dropped (not items as had, or the same as one before); 1 kept; "},
      {"flags seen of the wrong contents", &kKeptFlagsSeen,
       R"([{"order": "h1", "lines": ["Satay"]}, {"order": "h2", "lines": [3]}, {"order": "h3"}])",
       json::parse(R"([{"order": "h1", "lines": ["Satay"]}])"),
       "kept flags seen " + path_ +
           ": 2 of its 3 entries dropped (not flags seen, or the same as one before); 1 kept; "},
      {"released orders of the wrong contents", &kKeptReleased,
       R"([{"order": "h1", "late": 0}, {"order": "h2", "late": 65000}, {"order": "h3", "late": -1},
           {"order": "h4", "late": "0:30"}, {"late": 0}, {"order": "h1", "late": 90000}])",
       json::parse(R"([{"order": "h1", "late": 0}, {"order": "h2", "late": 65000}])"),
       "kept released orders " + path_ +
           ": 4 of its 6 entries dropped (not released orders, or the same as one before); 2 "
           "kept; "},
  };
  fs::create_directories(fs::path(path_).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening truncates what the last case left, and the temporary stream closes at the end of the
    // statement, so the bytes are written out before the load.
    std::ofstream(path_) << c.text;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_kept_list(*c.list, path_), c.kept);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kettlebay: " + c.says), std::string::npos) << said;
    // The whole file stays aside for a person to read; the good serves are
    // on disk, for a display started again after another crash.
    std::ifstream aside(path_ + ".bad");
    // The iterators copy each byte, white space included. The .bad file of the case before is not
    // removed in this loop, so equality also shows that a newer one replaces it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text);
    ::testing::internal::CaptureStderr();
    // The second load finds the file rewritten with the good entries alone: the same list, and
    // nothing more to say.
    EXPECT_EQ(load_kept_list(*c.list, path_), c.kept);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(KeptServesFile, DoneLinesAreKeptBesideTheServesInAFileOfTheirOwn) {
  // The folder comes from the caller and the file name from the list, so two lists can share a
  // folder without sharing a file.
  const std::string beside = kept_list_path(dir_ + "/state/kettlebay", kKeptDoneLines);
  EXPECT_EQ(beside, dir_ + "/state/kettlebay/done-lines.json");
  const json lines = json::parse(R"([{"order": "a", "name": "Fries", "key": "k", "count": 2}])");
  KeptListStore(kKeptDoneLines, beside, kept_list_path(dir_ + "/runtime/kettlebay", kKeptDoneLines))
      .save(lines);
  KeptListStore(kKeptServes, path_, fallback_).save(json::parse(R"([{"text": "s"}])"));
  EXPECT_EQ(KeptListStore(kKeptDoneLines, beside, fallback_).load(), lines);
  // An entry that is not a done line is dropped, in the done lines' words.
  std::ofstream(beside) << R"([{"order": "a", "name": "Fries", "key": "k", "count": 2}, 7])";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load_kept_list(kKeptDoneLines, beside), lines);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The bracket closes right after "not done lines": unlike the serves' line, this one does not
  // speak of repeated entries.
  EXPECT_NE(
      said.find("kept done lines " + beside + ": 1 of its 2 entries dropped (not done lines)"),
      std::string::npos)
      << said;
  // Setting the done lines aside must leave the serves next to them as they were.
  EXPECT_EQ(load_kept_list(kKeptServes, path_), json::parse(R"([{"text": "s"}])"));
}

}  // namespace
}  // namespace kettlebay
