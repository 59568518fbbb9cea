#include "sound_output.h"

#include <glib.h>

#include <string>

namespace kettlebay {

void keep_sounds_off_jack() {
  // GStreamer's own variable: a list of feature:rank, NONE never chosen.
  constexpr char kVariable[] = "GST_PLUGIN_FEATURE_RANK";
  constexpr char kJackOff[] = "jackaudiosink:NONE";
  const char* now = g_getenv(kVariable);
  std::string ranks = now ? now : "";
  if (ranks.find(kJackOff) != std::string::npos) return;
  ranks += (ranks.empty() ? "" : ",") + std::string(kJackOff);
  g_setenv(kVariable, ranks.c_str(), TRUE);
}

}  // namespace kettlebay
