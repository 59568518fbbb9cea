/*
 * Turns a report into one line and delivers it either to the journal, with fields, or to standard
 * error as plain text. say() does the work: the event picks its row in the table for the message
 * id and priority, and the station comes from what set_log_station stored earlier. The journal is
 * tried only where standard error already leads there, and plain text is the fallback when sending
 * fails.
 */
#include "station_log.h"

#include <sys/stat.h>
// The entries carry the fields below; the code location would always be say().
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cstdio>
#include <cstdlib>

#include "report_line.h"

namespace kettlebay {
namespace {

// Made on first use, so a report said before set_log_station simply carries an empty station.
std::string& log_station() {
  static std::string station;
  return station;
}

}  // namespace

// say() indexes this table by the enum's value, so the rows must stand in the order of Event; a
// new event needs its row at the same position and the size raised here and in the header.
const EventKind kEventKinds[13] = {
    {Event::kOther, "other", "2fd4451ec25e48909995c38063ea921d", 6},
    {Event::kLinkDown, "link-down", "4c8892b6083044dfbb24b9dce10d24ec", 4},
    {Event::kLinkUp, "link-up", "548095dbe00345d39681232b550f65fe", 5},
    {Event::kPageUnresponsive, "page-unresponsive", "3154d834ac8f4df581849f1ac138dba0", 3},
    {Event::kPageRestarted, "page-restarted", "50d7087b90234e07a878b575592de5d5", 5},
    {Event::kPageCrashed, "page-crashed", "ee34b260607b43299cb43d4ce4160ed1", 3},
    {Event::kServeKept, "serve-kept", "c7103804739b44e7a92e3b8498cd4220", 4},
    {Event::kServesSentAgain, "serves-sent-again", "f8fe716cba564a5ebdb6a34cd3741681", 5},
    {Event::kConfigReloaded, "config-reloaded", "f18614faa6fe4d48953778a88c35a558", 5},
    {Event::kConfigRejected, "config-rejected", "4c64b354989349f0bb130426fbc00063", 4},
    {Event::kHealthFileUnwritable, "health-file-unwritable", "f7e73079620c418a8b4b5d84fc480bae", 4},
    {Event::kDisplayEnded, "display-ended", "8a1d3f0e5b6c4e2f9d7a1c3b5e7f9a0b", 3},
    {Event::kLateRelease, "late-release", "8c4b7110c8b9447cbfc7b612129bf38c", 4},
};

std::optional<Event> event_named(const std::string& name) {
  for (const EventKind& kind : kEventKinds)
    if (name == kind.name) return kind.event;
  return std::nullopt;
}

void set_log_station(const std::string& station) { log_station() = station; }

// The variable alone proves nothing, because a child inherits it even when its standard error is
// redirected to a file; the device and inode then differ and the answer is false.
bool standard_error_is_journal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  unsigned long long device = 0, inode = 0;
  struct stat own {};
  return stream && std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && fstat(2, &own) == 0 &&
         own.st_dev == device && own.st_ino == inode;
}

void say(Event event, const std::string& text, const std::string& order) {
  const std::string line = report_line(text);
  // Decided at the first report and kept, so a later redirection of standard error is not noticed.
  static const bool journal = standard_error_is_journal();
  if (journal) {
    const EventKind& kind = kEventKinds[static_cast<int>(event)];
    const std::string message = "MESSAGE=" + line,
                      id = std::string("MESSAGE_ID=") + kind.message_id,
                      priority = "PRIORITY=" + std::to_string(kind.priority),
                      station = "KETTLEBAY_STATION=" + log_station(),
                      order_field = "KETTLEBAY_ORDER=" + order;
    // The argument list ends at the first null, so an empty order ends it one place early and
    // leaves out that field. A result other than 0 falls through to standard error, so that the
    // report is not lost.
    if (sd_journal_send(message.c_str(), id.c_str(), priority.c_str(), station.c_str(),
                        "SYSLOG_IDENTIFIER=kettlebay",
                        order.empty() ? nullptr : order_field.c_str(), nullptr) == 0)
      return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace kettlebay
