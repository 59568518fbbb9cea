// Any request URI: the answer is always a page file with a type, never an
// error while the entry document exists, and the decoded name is UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app_origin.h"
#include "asset_table.h"
#include "utf8.h"

using namespace kettlebay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string uri(reinterpret_cast<const char*>(data), size);
  const AssetResponse response = resolve_app_request(uri, kPageFiles);
  if (response.status != 200 || response.content_type.empty()) std::abort();
  bool from_table = false;
  for (const EmbeddedFile& file : kPageFiles)
    from_table = from_table || response.body == find_asset(kPageFiles, file.key);
  if (!from_table) std::abort();
  if (!is_valid_utf8(percent_decode_lossy(uri))) std::abort();
  return 0;
}
