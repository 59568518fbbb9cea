/*
 * Writes the text under a temporary name and renames it into place; the first step to fail skips
 * the later ones, and its errno becomes the returned reason.
 */
#include "write_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_descriptor.h"

namespace kettlebay {

std::string write_whole_file(const std::string& path, const std::string& text, mode_t mode,
                             bool durable) {
  std::string temporary = path + ".XXXXXX";
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, static_cast<int>(mode));
  if (fd < 0) return g_strerror(errno);
  const FileDescriptor file(fd);
  int failure = 0;
  // The process's umask does not narrow what a reader such as a metrics
  // collector needs.
  if (fchmod(fd, mode) != 0) failure = errno;
  // One write may take only part of the text, so each goes on from `written`; EINTR just tries
  // again.
  for (size_t written = 0; written < text.size() && failure == 0;) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n >= 0)
      written += static_cast<size_t>(n);
    else if (errno != EINTR)
      failure = errno;
  }
  if (failure == 0 && durable && fsync(fd) != 0) failure = errno;
  if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure == 0) return {};
  unlink(temporary.c_str());
  // `failure` was saved earlier because unlink may change errno.
  return g_strerror(failure);
}

}  // namespace kettlebay
