// What the display says, one line each: on standard error as "kettlebay:
// ...", or, where standard error is the journal (JOURNAL_STREAM names it, as
// systemd sets it for a unit), to the journal itself, with a fixed
// MESSAGE_ID for each kind of event, the priority it deserves,
// KETTLEBAY_STATION and, where an order is named, KETTLEBAY_ORDER: a log
// shipper filters by field, not by text.
#pragma once

#include <optional>
#include <string>

namespace kettlebay {

enum class Event {
  kOther,
  kLinkDown,
  kLinkUp,
  kPageUnresponsive,
  kPageRestarted,
  kPageCrashed,
  kServeKept,
  kServesSentAgain,
  kConfigReloaded,
  kConfigRejected,
  kHealthFileUnwritable,
  kDisplayEnded,
  kLateRelease,
};

struct EventKind {
  Event event;
  const char* name;        // as the page names it in station.report
  const char* message_id;  // the journal's MESSAGE_ID
  int priority;            // syslog's: 3 error, 4 warning, 5 notice, 6 info
};

// Every kind, kOther first.
extern const EventKind kEventKinds[13];

// The kind the page names `name`, or none.
std::optional<Event> event_named(const std::string& name);

// The station the lines are about (KVSNum, as text), for KETTLEBAY_STATION.
void set_log_station(const std::string& station);

// Says `text` about `event` (and the order `order`, if any).
void say(Event event, const std::string& text, const std::string& order = {});

// Whether standard error is the journal's stream: JOURNAL_STREAM's device
// and inode are its own.
bool standard_error_is_journal();

}  // namespace kettlebay
