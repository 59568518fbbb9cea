// read_file's argument checks, error texts and file reading, without a display.
#include "read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace kettlebay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Passes JSON arguments to read_file_command, and in one test a path straight to read_text_file,
// then compares the contents or the exact error text. The fixture supplies a temporary directory
// and a helper that fills it with files. Errors about the arguments start with this prefix;
// failures of the file itself, such as "No such file or directory (os error 2)", come without it.
constexpr const char* kPrefix = "invalid args `path` for command `read_file`: ";

class ReadFile : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes as given. The temporary stream is closed at the end of its
  // statement, so the file is complete before its path is returned. Folders in the name must
  // already exist.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Must stay declared before dir_: members are initialized in order of declaration, and dir_
  // reads temp_.path().
  TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(ReadFile, RejectsArgumentsWithoutATextPath) {
  struct Case {
    const char* args;
    std::string error;
  };
  const std::string missing = std::string(kPrefix) + "command read_file missing required key path";
  const auto wrong = [](const char* type) {
    return std::string(kPrefix) + "invalid type: " + type + ", expected a string";
  };
  // Arguments that are not an object, such as 5 or null, get the same answer as an object without
  // the key. Booleans and numbers are quoted with their value, while null, lists and maps are
  // named by kind only.
  const Case cases[] = {
      {"{}", missing},
      {R"({"paths": "x"})", missing},
      {"5", missing},
      {"null", missing},
      {R"({"path": null})", wrong("null")},
      {R"({"path": true})", wrong("boolean `true`")},
      {R"({"path": false})", wrong("boolean `false`")},
      {R"({"path": 5})", wrong("integer `5`")},
      {R"({"path": -3})", wrong("integer `-3`")},
      {R"({"path": 1.5})", wrong("floating point `1.5`")},
      {R"({"path": ["a"]})", wrong("sequence")},
      {R"({"path": {"a": 1}})", wrong("map")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandAnswer answer = read_file_command(json::parse(c.args));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.error);
  }
}

TEST_F(ReadFile, ReadsTextExactlyOrNamesTheFailure) {
  const std::string text = write("config.json", "{\r\n  \"a\": 1\r\n}  \n");
  const std::string bom = write("bom.json", "\xEF\xBB\xBF{}");
  const std::string empty = write("empty", "");
  const std::string invalid = write("invalid", "\xFF");
  // 0xC3 opens a two-byte character whose second byte never comes, so text cut off at its end must
  // fail like text with a bad byte inside.
  const std::string truncated = write("truncated", "caf\xC3");
  // The limit is inclusive: exactly kReadFileLimit bytes are read, one more is refused.
  const std::string at_limit = write("at-limit", std::string(kReadFileLimit, 'a'));
  const std::string over_limit = write("over-limit", std::string(kReadFileLimit + 1, 'a'));
  // A device reports no useful size and never ends, so the limit has to hold on the bytes actually
  // read. The /dev/urandom row also shows that the size error is given rather than the one about
  // UTF-8.
  const std::string endless = dir_ + "/endless.json";
  fs::create_symlink("/dev/zero", endless);
  // A FIFO that nobody writes to: read at once as empty, never waited on.
  const std::string fifo = dir_ + "/fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string too_large = "file is larger than the limit of 16 MiB";
  struct Case {
    std::string path;
    bool ok;
    std::string value;
  };
  const Case cases[] = {
      {text, true, "{\r\n  \"a\": 1\r\n}  \n"},
      {bom, true, "\xEF\xBB\xBF{}"},
      {empty, true, ""},
      {invalid, false, "stream did not contain valid UTF-8"},
      {truncated, false, "stream did not contain valid UTF-8"},
      {dir_ + "/missing.json", false, "No such file or directory (os error 2)"},
      {dir_, false, "Is a directory (os error 21)"},
      {text + "/below", false, "Not a directory (os error 20)"},
      {std::string("a\0b", 3), false, "file name contained an unexpected NUL byte"},
      {"", false, "No such file or directory (os error 2)"},
      {at_limit, true, std::string(kReadFileLimit, 'a')},
      {over_limit, false, too_large},
      {endless, false, too_large},
      {fifo, true, ""},
      {"/dev/urandom", false, too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The additional key must be ignored, not rejected.
    const CommandAnswer answer = read_file_command(json{{"path", c.path}, {"other", 1}});
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.value, c.value);
  }
}

TEST_F(ReadFile, ReportsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  const std::string secret = write("secret", "x");
  chmod(secret.c_str(), 0);
  const TextFile file = read_text_file(secret);
  EXPECT_FALSE(file.text);
  EXPECT_EQ(file.error, "Permission denied (os error 13)");
}

TEST_F(ReadFile, ResolvesARelativePathAgainstTheWorkingDirectory) {
  fs::create_directories(dir_ + "/host");
  fs::create_directories(dir_ + "/src");
  write("src/config.json", "{\"KVSNum\": 2}");
  const fs::path before = fs::current_path();
  fs::current_path(dir_ + "/host");
  const CommandAnswer answer = read_file_command(json{{"path", "../src/config.json"}});
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before the temporary directory is removed.
  fs::current_path(before);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, "{\"KVSNum\": 2}");
}

}  // namespace
}  // namespace kettlebay
