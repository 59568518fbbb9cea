#include "page_ticks.h"

#include <glib.h>

#include "page_keeper.h"
#include "service_notify.h"

namespace kettlebay {

PageTicks::PageTicks(ServiceNotifier* service) : service_(service) {
  const char* mark = g_getenv("KETTLEBAY_LINKED_FILE");
  linked_mark_ = mark != nullptr && *mark != '\0' ? mark : nullptr;
}

void PageTicks::heard(const nlohmann::json& state) {
  if (keeper_) keeper_->heard();
  service_->ready();
  if (!state.is_object()) return;
  state_ = state;
  state_at_us_ = g_get_monotonic_time();
  const auto reloads = state.find("configReloads");
  const nlohmann::json told = reloads != state.end() ? *reloads : nlohmann::json();
  if (told != config_reloads_) service_->reloaded();
  config_reloads_ = told;
  const auto late = state.find("lateReleases");
  if (late != state.end() && late->is_number() && late->get<double>() >= 0) {
    // A page counts from 0: one that tells fewer than the last is a new page.
    if (late->get<double>() < late_releases_told_) late_releases_before_ += late_releases_told_;
    late_releases_told_ = late->get<double>();
  }
  const auto open = state.find("linkOpen");
  const bool linked = open != state.end() && *open == true;
  // A display that linked was a good start, whatever ends it later: its
  // supervisor starts the next one at once.
  if (linked && linked_mark_) {
    g_file_set_contents(linked_mark_, "", 0, nullptr);
    linked_mark_ = nullptr;
  }
  if (linked)
    link_down_since_us_.reset();
  else if (!link_down_since_us_)
    link_down_since_us_ = state_at_us_;
  service_->status(
      status_text(state, link_down_since_us_
                             ? std::optional<double>((state_at_us_ - *link_down_since_us_) / 1e6)
                             : std::nullopt));
}

double PageTicks::state_age_seconds() const {
  return (g_get_monotonic_time() - state_at_us_) / 1e6;
}

}  // namespace kettlebay
