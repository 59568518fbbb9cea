/*
 * Finds a key by binary search and decompresses its Brotli data into a fresh string, so the table
 * must be sorted by key in byte order.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace kettlebay {

std::optional<std::string> find_asset(EmbeddedFileTable table, std::string_view key) {
  const auto it = std::lower_bound(
      table.begin(), table.end(), key,
      [](const EmbeddedFile& file, std::string_view k) { return std::string_view(file.key) < k; });
  if (it == table.end() || std::string_view(it->key) != key) return std::nullopt;

  std::string bytes(it->raw_size, '\0');
  size_t decoded = bytes.size();
  const auto result = BrotliDecoderDecompress(it->size, it->data, &decoded,
                                              reinterpret_cast<uint8_t*>(bytes.data()));
  // The stored size must match exactly; shorter output counts as damage too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace kettlebay
