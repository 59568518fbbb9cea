// The station service, for the page: it says why the station is offline,
// keeps the lists of kept_list_file.h (the serve notices that the server
// has not yet been seen to take, the lines done, what the cook has had of
// each ticket; in memory and on disk, for a page started again after a
// crash of the web process or of the whole display), tells the link relay
// where the link goes, and hands the page's tick to the host.
#pragma once

#include <array>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "command.h"
#include "kept_list_file.h"

namespace kettlebay {

class LinkRelay;

// What the host does with the page's tick (station.alive): `state` is the
// station's state as the page knows it, or null on a tick that carries none.
using PageAlive = std::function<void(const nlohmann::json& state)>;

class StationService {
 public:
  // The lists are kept in files of `kept_folder` too (none: in memory
  // only), or in the fallback folder while they cannot be written there, and
  // those found there are the first kept. `relay` carries the page's link
  // (null: there is none). The page's ticks go to `on_alive` (none: nowhere).
  StationService(const std::string& kept_folder, LinkRelay* relay, PageAlive on_alive = {});
  StationService(const StationService&) = delete;
  StationService& operator=(const StationService&) = delete;

  // Its commands, granted by "station:default"; they call into this
  // service, which must outlive them:
  // - station.report {"text": T}: writes one line, "kettlebay: T", on
  //   standard error.
  // - station.keep_serves {"serves": [{"text": T, ...}, ...]}: keeps the
  //   list (at most kMaxKeptEntries) in place of the one kept before.
  // - station.kept_serves: the list kept last, or an empty one.
  // - station.keep_done_lines {"lines": [{...}, ...]} and
  //   station.kept_done_lines: the same for the item lines marked done;
  //   station.keep_had_items / kept_had_items {"tickets": [...]} for the
  //   items of each ticket as the cook last had them, and
  //   station.keep_flags_seen / kept_flags_seen {"tickets": [...]} for the
  //   flagged lines the cook has had, and station.keep_released /
  //   kept_released {"orders": [...]} for the orders for later that came
  //   onto the board.
  // - station.link_to {"host": H, "port": P}: the production server the
  //   page links to, as the engine names it (the host of the link's URL);
  //   the only place the relay connects to.
  // - station.link_end_reason: why the server's side of the last link
  //   failed, as the relay saw it, or null.
  // - station.alive {} or {"state": {...}}: the page's tick, once a second.
  CommandRows commands();

 private:
  // A list the page keeps through the host: in memory, and on disk when
  // the service has a file for it.
  struct Kept {
    const KeptList* list = nullptr;
    std::optional<KeptListStore> store;
    nlohmann::json entries = nlohmann::json::array();
  };
  // Keeps the list in `args`' member of the list's name, which must pass
  // the list's check.
  static CommandAnswer keep(Kept& kept, const nlohmann::json& args);
  CommandAnswer link_to(const nlohmann::json& args);
  CommandAnswer link_end_reason();

  // One for each of kKeptLists, in its order.
  std::array<Kept, std::size(kKeptLists)> kept_;
  LinkRelay* relay_;
  PageAlive on_alive_;
};

}  // namespace kettlebay
