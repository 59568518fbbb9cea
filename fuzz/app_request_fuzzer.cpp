// Any request URI: the answer is always a page file with a type, never an
// error while the entry document exists, and the decoded name is UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_origin.h"
#include "asset_table.h"
#include "utf8.h"

using namespace kettlebay;

namespace {

// Every page file's bytes, decompressed once: an answer must be one of them.
std::vector<std::string> g_page_files;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const EmbeddedFile& file : kPageFiles)
    g_page_files.push_back(*find_asset(kPageFiles, file.key));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string uri(reinterpret_cast<const char*>(data), size);
  const AssetResponse response = resolve_app_request(uri, kPageFiles);
  if (response.status != 200 || response.content_type.empty()) std::abort();
  if (std::find(g_page_files.begin(), g_page_files.end(), response.body) == g_page_files.end())
    std::abort();
  if (!is_valid_utf8(percent_decode_lossy(uri))) std::abort();
  return 0;
}
