// A file written whole: a reader finds the old text or the new one, never a
// part of either.
#pragma once

#include <sys/types.h>

#include <string>

namespace kettlebay {

// Writes `text` to a new file beside `path` (the same folder, so the same
// file system) with permissions `mode`, which then takes `path`'s place;
// flushed to the disk first when `durable`, so that a power cut leaves one
// whole text too. The system's reason if that fails; the new file is then
// gone and `path` as it was.
std::string write_whole_file(const std::string& path, const std::string& text, mode_t mode,
                             bool durable);

}  // namespace kettlebay
