// The station service, for the page: it says why the station is offline,
// and hands over the serve notices that wait for a link, which the host keeps
// in memory, with the web view, for a page started again after a crash of
// the web process; and it tells the link relay where the link goes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"

namespace kettlebay {

// {"text": T}: writes one line, "kettlebay: T", on standard error.
CommandAnswer report_station(const ShellConfig&, const nlohmann::json& args, CommandContext&);
// {"serves": [{"text": T, ...}, ...]}: keeps the list (at most
// kMaxKeptServes entries), in place of the one kept before, in memory and in
// the context's file.
CommandAnswer keep_serves(const ShellConfig&, const nlohmann::json& args, CommandContext& context);
// The list kept last, or an empty one.
CommandAnswer kept_serves(const ShellConfig&, const nlohmann::json& args, CommandContext& context);

// {"host": H, "port": P}: the production server the page links to, as the
// engine names it (the host of the link's URL); the only place the relay
// connects to.
CommandAnswer link_to(const ShellConfig&, const nlohmann::json& args, CommandContext& context);
// Why the server's side of the last link failed, as the relay saw it, or null.
CommandAnswer link_end_reason(const ShellConfig&, const nlohmann::json& args,
                              CommandContext& context);

inline constexpr size_t kMaxKeptServes = 10000;

// The report as one line of the journal: control characters (a server's
// close reason may hold line breaks) become spaces, and a long text is cut.
std::string report_line(const std::string& text);

}  // namespace kettlebay
