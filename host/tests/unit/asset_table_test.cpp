// The asset table holds every file of the page folder, byte for byte.
#include "asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "test_paths.h"

namespace kettlebay {
namespace {

namespace fs = std::filesystem;

// Checks the embedded page files against the page folder in both directions: each regular file on
// disk must be found with the same bytes, and the two sets of keys must be equal, so an embedded
// file that has left the folder fails too. The second test shows that a near miss of a key finds
// nothing.
std::string read_file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AssetTable, RoundTripsEveryPageFile) {
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(KETTLEBAY_PAGE_DIR)) {
    if (!entry.is_regular_file()) continue;
    // Keys start with a slash: a file sub/a.js under the folder becomes "/sub/a.js".
    std::string key = "/";
    key += entry.path().lexically_relative(KETTLEBAY_PAGE_DIR).generic_string();
    on_disk.insert(key);
    SCOPED_TRACE(key);
    const auto bytes = find_asset(kPageFiles, key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_file_bytes(entry.path()));
  }
  std::set<std::string> embedded;
  for (const EmbeddedFile& file : kPageFiles) embedded.insert(file.key);
  EXPECT_EQ(embedded, on_disk);
  // Two empty sets would also be equal, so two known files must be there.
  EXPECT_TRUE(on_disk.count("/denied.mp3") && on_disk.count("/index.html"));
}

TEST(AssetTable, FindsNothingForKeysItDoesNotHold) {
  for (const char* key : {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/zzz"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(find_asset(kPageFiles, key).has_value());
  }
}

}  // namespace
}  // namespace kettlebay
