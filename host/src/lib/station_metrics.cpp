/*
 * Writes the station's health as a text file in the Prometheus exposition format, again and again
 * from a main loop timer. The settings parsed from the station configuration give the path and the
 * station label. At each turn MetricsWriter asks its callback for a fresh StationHealth,
 * metrics_text renders it, and the result replaces the file's content. When the writer is
 * destroyed it writes a last file without the page's state.
 */
#include "station_metrics.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "page_json.h"
#include "read_file.h"
#include "report_line.h"
#include "station_log.h"
#include "write_file.h"

namespace kettlebay {
namespace {

// A label's value as the text format escapes it.
std::string label_value(const std::string& text) {
  std::string escaped;
  // A raw quote or line break would end the value or the line early: a"b becomes a\"b, and a line
  // break becomes a backslash and an n.
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    if (c == '\n') {
      escaped += "\\n";
      continue;
    }
    escaped += c;
  }
  return escaped;
}

std::string number(double value) {
  char text[32];
  // Fifteen digits print counts as plain integers and keep a time since the epoch exact to well
  // under a second; the default six would turn 1700000000 into 1.7e+09.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// `labels` is either empty or the finished text with its braces, its values already escaped by
// label_value.
void metric(std::string& text, const char* name, const char* type, const char* help,
            const std::string& labels, double value) {
  text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
          name + labels + " " + number(value) + "\n";
}

// A member of the page's state that is a number, or none.
const nlohmann::json* number_in(const nlohmann::json& state, const char* member) {
  // The state may be null when the page's word is stale or absent, so it is searched only when it
  // is an object. The pointer returned leads into `state`.
  const auto found = state.is_object() ? state.find(member) : state.end();
  return state.is_object() && found != state.end() && found->is_number() ? &*found : nullptr;
}

}  // namespace

// A text that is not a JSON object gives the default settings without adding a problem. `problems`
// must not be null, as a bad "MetricsFile" is added to it.
MetricsSettings parse_metrics_settings(const std::string& text,
                                       std::vector<std::string>* problems) {
  MetricsSettings settings;
  const auto config = parse_page_json(text);
  if (!config.is_object()) return settings;
  // A string is taken without its quotes and any other value as its JSON text, so "4" and 4 both
  // give the station 4.
  if (const auto station = config.find("KVSNum"); station != config.end())
    settings.station = station->is_string() ? station->get<std::string>() : station->dump();
  if (const auto member = config.find("MetricsFile"); member != config.end()) {
    // An empty string is reported like a wrong type, while a missing member is silent; both leave
    // the path empty, and the start-up then makes no writer.
    if (member->is_string() && !member->get<std::string>().empty())
      settings.path = member->get<std::string>();
    else
      problems->push_back("\"MetricsFile\" is " + describe_json_type(*member) +
                          ", not the path of a file; no health file is written");
  }
  return settings;
}

std::string metrics_text(const StationHealth& health) {
  std::string text;
  metric(text, "kettlebay_info", "gauge", "The display's version and its station.",
         "{version=\"" + label_value(health.version) + "\",station=\"" +
             label_value(health.station) + "\"}",
         1);
  // A page that has stopped reporting must not leave its last figures standing: once its state is
  // older than the limit it is treated as null, so the link reads 0 and the order counts are left
  // out.
  const bool recent =
      health.page_state.is_object() && health.page_state_age <= kPageStateStaleSeconds;
  // The choice yields a temporary, which this reference keeps alive to the end of the function;
  // the pointers number_in returns depend on that.
  const nlohmann::json& state = recent ? health.page_state : nlohmann::json();
  const auto open = state.is_object() ? state.find("linkOpen") : state.end();
  metric(text, "kettlebay_link_open", "gauge",
         "1 while the link to the production server is open (the footer's ON), else 0.", "",
         state.is_object() && open != state.end() && *open == true ? 1 : 0);
  // The page's figure was right when it reported, so the time since then is added: 3 seconds told
  // in a state 4 seconds old are written as 7.
  if (const auto* age = number_in(state, "messageAgeSeconds"))
    metric(text, "kettlebay_server_message_age_seconds", "gauge",
           "Seconds since the last frame from the production server.", "",
           age->get<double>() + health.page_state_age);
  const struct {
    const char* member;
    const char* name;
    const char* help;
  } counts[] = {
      {"activeOrders", "kettlebay_active_orders", "Orders open on the station."},
      {"lateOrders", "kettlebay_late_orders", "Open orders past the station's late time."},
      {"warnedOrders", "kettlebay_warned_orders",
       "Open orders past the station's warning time and not yet late."},
      {"upcomingOrders", "kettlebay_upcoming_orders",
       "Orders for later, held off the board until their release."},
      {"pendingServes", "kettlebay_pending_serves",
       "Serves made here that the server has not yet been seen to take, sent or not."},
      {"unsettledServes", "kettlebay_unsettled_serves",
       "Serves made here more than 30 s ago that the server has not been seen to take: waiting for "
       "a link, or sent on one that ended. 0 on a station that is well, however busy."},
  };
  // A count the page did not tell gets no sample at all, since a 0 would read as a real figure.
  for (const auto& count : counts)
    if (const auto* value = number_in(state, count.member))
      metric(text, count.name, "gauge", count.help, "", value->get<double>());
  // From here on the values come from the host's side of the health, so they are written even when
  // the page's state is stale.
  metric(text, "kettlebay_late_releases_total", "counter",
         "Orders for later that came onto the board more than a minute after their release.", "",
         health.late_releases);
  metric(text, "kettlebay_page_restarts_total", "counter",
         "Pages started again after their web process crashed or stopped answering.", "",
         health.page_restarts);
  metric(text, "kettlebay_page_unresponsive_total", "counter",
         "Pages that stopped answering and were started again.", "", health.page_hangs);
  // Lets a reader of the file tell a fresh one from one that is no longer being written.
  metric(text, "kettlebay_metrics_written_timestamp_seconds", "gauge",
         "When this file was written, in seconds since the epoch.", "", health.now);
  return text;
}

// The timer holds a bare pointer to this object, so the writer must stay where it is while the
// timer runs. The first file appears after one full period, not at construction.
MetricsWriter::MetricsWriter(std::string path, std::function<StationHealth()> health)
    : path_(std::move(path)), health_(std::move(health)) {
  timer_.reset(g_timeout_source_new(kMetricsEveryMs));
  g_source_set_callback(timer_.get(), on_due, this, nullptr);
  g_source_attach(timer_.get(), nullptr);
}

gboolean MetricsWriter::on_due(gpointer writer) {
  static_cast<MetricsWriter*>(writer)->write();
  return G_SOURCE_CONTINUE;
}

// The callback is asked once more here, so whatever it refers to must outlive the writer; run()
// declares the ticks and the keeper before it for that order. With the page's state removed, the
// file left behind shows the link as 0 and no orders, while the counters keep their last values.
MetricsWriter::~MetricsWriter() {
  StationHealth gone = health_();
  gone.page_state = nullptr;
  write(gone);
}

bool MetricsWriter::write() { return write(health_()); }

bool MetricsWriter::write(const StationHealth& health) {
  struct stat there {};
  std::string problem;
  // lstat looks at the path itself, so a symlink is seen as one and not followed. A path that does
  // not exist yet fails the call and goes on to be written.
  if (lstat(path_.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
    problem = "it is not a regular file (a symlink, a device or a folder), and is left as it is";
  else
    // Readable by the collector, which runs as a user of its own.
    problem = write_whole_file(path_, metrics_text(health), 0644, false);
  // Only the change from working to failing is reported, not each failed turn; a success clears
  // failing_, so that a later failure is reported anew.
  if (!problem.empty() && !failing_) {
    say(Event::kHealthFileUnwritable,
        "health file " + path_ + ": cannot write it: " + problem + "; trying again every 10 s");
  }
  failing_ = !problem.empty();
  return problem.empty();
}

}  // namespace kettlebay
