// The record of one file compiled into the executable, as written by the
// build-time generator (tools/embed_files.cpp).
#pragma once

#include <cstddef>
#include <span>

namespace kettlebay {

struct EmbeddedFile {
  const char* key;            // "/" followed by the path inside the embedded folder
  const unsigned char* data;  // one Brotli stream
  std::size_t size;           // compressed size
  std::size_t raw_size;       // size once decompressed
};

// Entries sorted by key.
using EmbeddedFileTable = std::span<const EmbeddedFile>;

}  // namespace kettlebay
