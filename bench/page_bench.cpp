// Update-to-paint latency and burst throughput of the page in the real web
// view, built by the host library as the display builds it, fed by a
// WebSocket server in this process on 127.0.0.1. Prints one "name value" line
// per figure.
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "page_harness.h"
#include "user_script.h"

namespace {

using nlohmann::json;

// Counts handled messages, and for a message carrying "sentAt" (ms since the
// epoch), the time from sending to the start of the next frame, which paints it.
constexpr const char* kProbe = R"((() => {
  const bench = window.__bench = { handled: 0, lastHandledAt: 0, latencies: [] };
  const now = () => performance.timeOrigin + performance.now();
  const onmessage = Object.getOwnPropertyDescriptor(WebSocket.prototype, 'onmessage');
  Object.defineProperty(WebSocket.prototype, 'onmessage', {
    configurable: true,
    get() { return onmessage.get.call(this); },
    set(handler) {
      onmessage.set.call(this, event => {
        handler.call(this, event);
        bench.handled++;
        bench.lastHandledAt = now();
        const sentAt = event.data.includes('sentAt') ? JSON.parse(event.data).sentAt : 0;
        if (sentAt) requestAnimationFrame(() => bench.latencies.push(now() - sentAt));
      });
    },
  });
})();)";

SoupWebsocketConnection* g_link = nullptr;
WebKitWebView* g_view = nullptr;

using kettlebay::testing::pump_until;

json eval(const std::string& body) {
  return kettlebay::testing::run_script(g_view, body, 60000).value;
}

double now_ms() { return g_get_real_time() / 1000.0; }

json record(int n) {
  return {{"orderNum", n},
          {"orderId", "o" + std::to_string(n)},
          {"items",
           {{"Burger", json::array({{{"modifiers", {"no onion"}}}})},
            {"Fries", json::array({json::object()})}}},
          {"elapsed", 0},
          {"runningSince", static_cast<int64_t>(now_ms())},
          {"served", false},
          {"status", "Total"}};
}

void send(const json& message) {
  soup_websocket_connection_send_text(g_link, message.dump().c_str());
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// `board` names the board in the figures: "" for the fixed window's.
void latency(int active, const std::string& board = "") {
  json orders = json::array();
  for (int n = 1; n <= active; ++n) orders.push_back(record(n));
  send({{"type", "init"}, {"activeOrders", orders}});
  pump_until([] { return false; }, 500);
  eval("__bench.latencies = []");
  constexpr int kUpdates = 200;
  for (int i = 0; i < kUpdates; ++i) {
    // Alternately a change to the first card and a new order at the end.
    const int n = i % 2 == 0 ? 1 : active + i;
    send({{"type", "order"},
          {"orderId", n},
          {"orderHash", "o" + std::to_string(n)},
          {"items",
           {{"Shake", json::array({json::object()})}, {"Fries", json::array({json::object()})}}},
          {"orderStatus", "Total"},
          {"sentAt", now_ms()}});
    pump_until([] { return false; }, 50);
  }
  pump_until([] { return false; }, 500);
  const std::vector<double> values = eval("return __bench.latencies").get<std::vector<double>>();
  std::printf("%slatency_%d_median_ms %.2f\n", board.c_str(), active, percentile(values, 0.5));
  std::printf("%slatency_%d_p99_ms %.2f\n", board.c_str(), active, percentile(values, 0.99));
  std::printf("%slatency_%d_samples %zu\n", board.c_str(), active, values.size());
}

// The all-day counts open over 100 orders of 20 lines each (30 items, most
// with modifiers): the recount alone, and update to paint while the panel
// shows, each update recounting and redrawing it.
void all_day() {
  const char* menu[] = {"Burger", "Fries", "Shake", "Soup", "Salad", "Wrap"};
  const char* modifiers[] = {"no onion", "large", "extra cheese", "vanilla", "spicy"};
  json orders = json::array();
  for (int n = 1; n <= 100; ++n) {
    json items = json::object();
    for (int line = 0; line < 20; ++line) {
      const std::string name = std::string(menu[line % 6]) + " " + std::to_string(line / 6);
      json entry = line % 3 ? json{{"modifiers", {modifiers[(n + line) % 5]}}} : json::object();
      items[name] = json::array({entry});
    }
    json order = record(n);
    order["items"] = items;
    orders.push_back(order);
  }
  send({{"type", "init"}, {"activeOrders", orders}});
  pump_until([] { return false; }, 500);
  eval("document.dispatchEvent(new KeyboardEvent('keydown', {key: '/'}))");
  pump_until([] { return false; }, 300);
  const double recount = eval(R"(const counts = await import('/all-day.js');
      const state = await import('/display-state.js'), done = await import('/done-lines.js');
      const t = performance.now();
      for (let i = 0; i < 100; i++) counts.allDayCounts(state.orders, done.isLineDone);
      return (performance.now() - t) / 100;)")
                             .get<double>();
  std::printf("allday_100x20_recount_ms %.3f\n", recount);
  eval("__bench.latencies = []");
  for (int i = 0; i < 200; ++i) {
    const int n = 1 + i % 100;
    send({{"type", "order"},
          {"orderId", n},
          {"orderHash", "o" + std::to_string(n)},
          {"items", orders[n - 1]["items"]},
          {"orderStatus", i % 2 ? "Total" : "Paid"},
          {"sentAt", now_ms()}});
    pump_until([] { return false; }, 50);
  }
  pump_until([] { return false; }, 500);
  const std::vector<double> values = eval("return __bench.latencies").get<std::vector<double>>();
  std::printf("allday_100x20_latency_median_ms %.2f\n", percentile(values, 0.5));
  std::printf("allday_100x20_latency_p99_ms %.2f\n", percentile(values, 0.99));
  eval("document.dispatchEvent(new KeyboardEvent('keydown', {key: '/'}))");
}

// The host keeping the pending serves on this machine's disk, as each serve
// asks it to: the bridge's round trip with the durable write, 1,000 times, a
// list of one to three serves each time (a serve waits there only until the
// server is seen to take it).
void keep_call() {
  const std::vector<double> values = eval(R"(const times = [];
      for (let i = 0; i < 1000; i++) {
        const serves = Array.from({length: 1 + i % 3}, (_, k) => ({
          text: JSON.stringify({type: 'serve', orderId: 'o' + (i + k), orderNum: i + k, servedAt: Date.now()}),
          orderId: 'o' + (i + k), sent: k > 0}));
        const t = performance.now();
        await hostBridge.invoke('station.keep_serves', {serves});
        times.push(performance.now() - t);
      }
      await hostBridge.invoke('station.keep_serves', {serves: []});
      return times;)")
                                         .get<std::vector<double>>();
  double total = 0;
  for (double value : values) total += value;
  // The page's clock counts whole milliseconds: the mean says what they hide.
  std::printf("keep_serves_calls %zu\n", values.size());
  std::printf("keep_serves_mean_ms %.3f\n", total / values.size());
  std::printf("keep_serves_median_ms %.2f\n", percentile(values, 0.5));
  std::printf("keep_serves_p99_ms %.2f\n", percentile(values, 0.99));
  std::printf("keep_serves_max_ms %.2f\n", percentile(values, 1.0));
}

// The station's board as "Layout" sets it ("grid" or "flow"), with the
// all-day counts pinned beside it or not, laid out again for the page.
// `more`: further members of the configuration, each behind a comma.
void use_layout(const std::string& layout, bool pinned = false, const std::string& more = "") {
  eval(std::string(R"(const config = await import('/station-config.js');
      config.applyStationConfig({KVSNum: 1, ServerIP: '127.0.0.1', ServerWSPort: 1, Layout: ')") +
       layout + "'" + (pinned ? ", AllDay: 'pinned'" : "") + more + R"(}, () => {});
      (await import('/actions.js')).fitBoard();)");
}

// Fifty rules of twenty words each, none of which the rush's lines hold but
// one: what matching costs a station that flags many notes.
const char* const kFiftyRules =
    R"(, Highlight: Array.from({length: 50}, (_, r) => ({label: 'RULE ' + r,
    words: Array.from({length: 20}, (_, w) => r === 0 && w === 0 ? 'spicy' : 'word' + r + '-' + w)})))";

// A rush on a filled 1920x1080 screen: 300 orders of 20 lines with the
// all-day counts pinned beside the board, laid out as `layout`, and `held`
// orders for later beside them, due an hour and more from now; `paced`,
// each entry saying how long it takes (1 to 10 minutes). What a recount of
// every open line costs (once something counted changes), what one redraw
// costs with nothing changed (the board and the counts drawn again and laid
// out, as a key that moves the selection has them), and a key's press to
// the frame that shows it.
void rush_board(const std::string& layout, const std::string& more = "",
                const std::string& tag = "", int held = 0, bool paced = false) {
  const std::string name = "rush_300x20_" + (layout == "grid" ? std::string() : layout + "_") + tag;
  const char* menu[] = {"Burger", "Fries", "Shake", "Soup", "Salad", "Wrap", "Pie", "Tea"};
  const char* modifiers[] = {"no onion", "large", "extra cheese", "vanilla", "spicy", "no salt"};
  json orders = json::array();
  for (int n = 1; n <= 300; ++n) {
    json items = json::object();
    for (int line = 0; line < 20; ++line) {
      const std::string name =
          std::string(menu[(n + line) % 8]) + " " + std::to_string(1 + line % 3);
      json entry = line % 3 ? json{{"modifiers", {modifiers[(n + line) % 6]}}} : json::object();
      if (paced) entry["prepSeconds"] = 60 * (1 + (n + line) % 10);
      items[name].push_back(entry);
    }
    json order = record(n);
    order["items"] = items;
    order["status"] = "In Progress";
    orders.push_back(order);
  }
  const auto epoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  for (int n = 1; n <= held; ++n) {
    json order = orders[n - 1];
    order["orderNum"] = 1000 + n;
    order["orderId"] = "held" + std::to_string(n);
    order["dueAt"] = epoch_ms + n * 3600000LL;
    orders.push_back(order);
  }
  use_layout(layout, true, more);
  // An empty board first: the selection would otherwise stay on the order
  // the last board's keys left it at, and a flow board packs every page up
  // to the selection's, so that each board would pay for where the one
  // before it stopped.
  send({{"type", "init"}});
  send({{"type", "init"}, {"activeOrders", orders}});
  pump_until([] { return false; }, 1000);
  const json costs =
      eval(R"(const counts = await import('/all-day.js'), board = await import('/board.js');
      const state = await import('/display-state.js'), done = await import('/done-lines.js');
      const time = (work, times) => { const t = performance.now(); for (let i = 0; i < times; i++) work();
                                      return (performance.now() - t) / times; };
      return {recount: time(() => counts.allDayCounts(state.orders, done.isLineDone), 50),
              redraw: time(() => { board.render(); document.body.getBoundingClientRect(); allDay.offsetHeight; }, 50),
              pinned: allDay.classList.contains('pinned') && getComputedStyle(allDay).display !== 'none'};)");
  std::printf("%spinned %s\n", name.c_str(), costs["pinned"] == true ? "yes" : "no");
  if (held > 0)
    std::printf("%sheld_orders %d\n", name.c_str(),
                eval("return (await import('/display-state.js')).upcoming.length").get<int>());
  std::printf("%srecount_ms %.2f\n", name.c_str(), costs["recount"].get<double>());
  std::printf("%sredraw_ms %.2f\n", name.c_str(), costs["redraw"].get<double>());
  // Each key in a task of its own, as a cook's key comes: a key sent from
  // inside the frame callback of the one before could not be painted
  // before the frame after next, whatever the page did. The keys that turn
  // the board to its next page (a layout of new cards) are counted apart.
  const json keys = eval(R"(const facts = await import('/layout-facts.js');
      const moved = [], turned = [];
      for (let i = 0; i < 120; i++) {
        await new Promise(r => setTimeout(r, 30));
        const start = facts.boardStart;
        const t = performance.now();
        document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));
        const took = await new Promise(r => requestAnimationFrame(() => r(performance.now() - t)));
        (facts.boardStart === start ? moved : turned).push(took);
      }
      return {moved, turned};)");
  const auto moved = keys["moved"].get<std::vector<double>>();
  const auto turned = keys["turned"].get<std::vector<double>>();
  // On a board whose every page ends in a cut ticket, every key turns the
  // page (the selected ticket starts the next): none is a move alone.
  if (!moved.empty()) {
    std::printf("%skey_to_frame_median_ms %.2f\n", name.c_str(), percentile(moved, 0.5));
    std::printf("%skey_to_frame_p99_ms %.2f\n", name.c_str(), percentile(moved, 0.99));
  }
  std::printf("%spage_turns %zu\n", name.c_str(), turned.size());
  if (!turned.empty()) {
    std::printf("%spage_turn_to_frame_median_ms %.2f\n", name.c_str(), percentile(turned, 0.5));
    std::printf("%spage_turn_to_frame_max_ms %.2f\n", name.c_str(), percentile(turned, 1.0));
  }
}

// One order of 10,000 lines beside three small ones on the fixed window's
// board: a redraw, a key, the order's full view opened and a page of it
// turned, each to the frame that shows it.
void huge_order() {
  json items = json::object();
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Line %05d", i);
    items[name] = json::array({{{"modifiers", {"extra"}}}});
  }
  json huge = record(1);
  huge["items"] = items;
  send({{"type", "init"}, {"activeOrders", {huge, record(2), record(3), record(4)}}});
  pump_until(
      [] { return eval("return document.getElementById('ordersContainer').children.length") == 4; },
      60000);
  const json times = eval(R"(const board = await import('/board.js');
      const timed = async work => {
        await new Promise(r => setTimeout(r, 30));
        const t = performance.now();
        work();
        return new Promise(r => requestAnimationFrame(() => r(performance.now() - t)));
      };
      const key = k => document.body.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
      return {redraw: await timed(board.render), key: await timed(() => key('ArrowRight')),
              open: await timed(() => { key('ArrowLeft'); key('*'); }), turn: await timed(() => key('*'))};)");
  for (const char* figure : {"redraw", "key", "open", "turn"})
    std::printf("huge_10000_lines_%s_to_frame_ms %.2f\n", figure, times[figure].get<double>());
  eval("document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))");
}

void burst() {
  send({{"type", "init"}});
  pump_until([] { return false; }, 300);
  const int before = eval("return __bench.handled").get<int>();
  constexpr int kBurst = 10000;
  const double start = now_ms();
  for (int i = 0; i < kBurst; ++i)
    send({{"type", "order"},
          {"orderId", 100 + i % 500},
          {"orderHash", "b" + std::to_string(i % 500)},
          {"items", {{"Fries", json::array({json::object()})}}},
          {"orderStatus", i % 3 ? "Total" : "Paid"}});
  const int target = before + kBurst;
  pump_until([&] { return eval("return __bench.handled").get<int>() >= target; }, 120000);
  const double end = eval("return __bench.lastHandledAt").get<double>();
  std::printf("burst_updates %d\n", eval("return __bench.handled").get<int>() - before);
  std::printf("burst_updates_per_second %.0f\n", kBurst / ((end - start) / 1000.0));
  const double click = eval(R"(const t = performance.now(); serveBtn.click();
      return new Promise(r => requestAnimationFrame(() => r(performance.now() - t)));)")
                           .get<double>();
  std::printf("click_to_frame_after_burst_ms %.2f\n", click);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 2;
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_websocket_handler(
      server, nullptr, nullptr, nullptr,
      [](SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* link, gpointer) {
        if (g_link) g_object_unref(g_link);
        g_link = SOUP_WEBSOCKET_CONNECTION(g_object_ref(link));
        soup_websocket_connection_set_max_incoming_payload_size(g_link, 0);
      },
      nullptr, nullptr);
  soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(server);
  const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  // A station folder of its own, with the configuration naming this server.
  kettlebay::testing::StationFolder station;
  station.writeConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                      std::to_string(port) + "}");
  // The kept lists on this machine's disk, in the station folder.
  kettlebay::testing::PageWindow page([](const char*) {}, station.path() + "/state");
  g_view = page.view();
  kettlebay::add_document_start_script(g_view, kProbe);
  page.load(20000);
  pump_until([] { return g_link != nullptr; }, 20000);
  if (!g_link) {
    std::fprintf(stderr, "the page never connected\n");
    return 1;
  }
  pump_until([] { return false; }, 500);

  // `page_bench rush` measures the rush boards alone.
  const bool all = argc < 2 || std::string(argv[1]) != "rush";
  if (all) {
    keep_call();
    huge_order();
    latency(10);
    latency(1000);
    use_layout("flow");
    latency(10, "flow_");
    latency(1000, "flow_");
    use_layout("grid");
    burst();
    all_day();
  }
  // The same updates on a station that fills a 1920x1080 screen: six cards,
  // each drawn at 1.4 times the size, or four columns of tickets.
  if (!page.fill(1920, 1080, std::nullopt, 20000)) {
    std::fprintf(stderr, "the page never took the filled screen's size\n");
    return 1;
  }
  if (all) {
    latency(10, "filled_1920x1080_");
    latency(1000, "filled_1920x1080_");
    use_layout("flow");
    latency(10, "filled_1920x1080_flow_");
    latency(1000, "filled_1920x1080_flow_");
  }
  // The boards with orders held for later and with every order paced come
  // right after the same board without, to be compared side by side.
  rush_board("grid");
  rush_board("grid", "", "paced_", 0, true);
  rush_board("grid", "", "held_", 100);
  rush_board("flow");
  rush_board("flow", "", "paced_", 0, true);
  rush_board("flow", "", "held_", 100);
  rush_board("grid", kFiftyRules, "rules_");
  rush_board("flow", kFiftyRules, "rules_");
  rush_board("grid", ", Look: 'clear'", "clear_");
  rush_board("flow", ", Look: 'clear'", "clear_");

  return 0;
}
