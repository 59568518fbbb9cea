/*
 * Reads a whole text file for a bridge command and turns bad arguments, system errors, excess size
 * and broken encoding into messages. The command checks the shape of its arguments, then leaves
 * the path to the reader, which opens, bounds, reads and validates in that order. The result holds
 * either the text or the reason there is none, and the command passes on whichever it got.
 */
#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "file_descriptor.h"
#include "utf8.h"

namespace kettlebay {
namespace {

constexpr const char* kArgsPrefix = "invalid args `path` for command `read_file`: ";
constexpr const char* kTooLarge = "file is larger than the limit of 16 MiB";

TextFile unread(std::string why) { return {std::nullopt, std::move(why)}; }

// For ENOENT, in an English locale: "No such file or directory (os error 2)".
TextFile os_failure(int error) {
  return unread(std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")");
}

}  // namespace

std::string describe_json_type(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      // What JSON.parse makes of 1e400 (parse_page_json takes it so too).
      if (!std::isfinite(value.get<double>())) return "a number too large to hold";
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary:
      return "sequence";
    default:
      return "map";
  }
}

CommandAnswer read_file_command(const nlohmann::json& args) {
  const auto path = args.is_object() ? args.find("path") : args.end();
  if (!args.is_object() || path == args.end())
    return failure(std::string(kArgsPrefix) + "command read_file missing required key path");
  if (!path->is_string())
    return failure(std::string(kArgsPrefix) + "invalid type: " + describe_json_type(*path) +
                   ", expected a string");
  TextFile file = read_text_file(path->get<std::string>());
  if (!file.text) return failure(std::move(file.error));
  return {true, std::move(*file.text)};
}

TextFile read_text_file(const std::string& path) {
  // c_str() ends at the first NUL, so "a\0b" would otherwise open "a".
  if (path.find('\0') != std::string::npos)
    return unread("file name contained an unexpected NUL byte");
  // Non-blocking, so that a FIFO without a writer cannot hold the window's
  // event loop; regular files read the same either way.
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return os_failure(errno);
  struct stat info;
  // Spares reading a regular file already known to be too large; anything else relies on the check
  // in the loop.
  if (fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) > kReadFileLimit)
    return unread(kTooLarge);

  // A device or a file that keeps growing is read only up to the limit.
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    // Tested before each read, so the text overshoots by one buffer at most, and a file of exactly
    // the limit passes.
    if (bytes.size() > kReadFileLimit) return unread(kTooLarge);
    const ssize_t count = read(fd.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // With O_NONBLOCK, a FIFO whose writer has sent nothing yet ends here with EAGAIN; one without
    // a writer reads as empty text.
    if (count < 0) return os_failure(errno);
    if (count == 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
  }

  // Checked on the whole text, since a read may end in the middle of a character.
  if (!is_valid_utf8(bytes)) return unread("stream did not contain valid UTF-8");
  return {std::move(bytes), {}};
}

}  // namespace kettlebay
