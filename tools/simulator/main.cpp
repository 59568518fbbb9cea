// kettlebay-simulator: a production server for trying the display and for its
// end-to-end tests. It keeps each station's orders and figures, sends every
// display an init snapshot when its link opens, sends order updates, and
// takes serve notices. Orders come from a built-in menu at a steady rate, or
// from a scripted scenario. Everything it sends and receives is printed.
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu.h"
#include "scenario.h"
#include "station.h"

namespace simulator {
namespace {

constexpr const char* kUsage =
    "usage: kettlebay-simulator [--host ADDRESS] [--port PORT] [--rate ORDERS_PER_MINUTE]\n"
    "                           [--seed N] [--scenario FILE]\n"
    "  --host      address to listen on (default 127.0.0.1)\n"
    "  --port      WebSocket port (default 8080)\n"
    "  --rate      new orders per minute from the built-in menu (default 4; 0 for none)\n"
    "  --seed      seed of the order generator (default: the time)\n"
    "  --scenario  play a file of JSON lines instead of generating orders\n";

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  double rate = 4;
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  std::string scenario;
};

bool parse_options(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    char* end = nullptr;
    if (flag == "--host") {
      options->host = value;
    } else if (flag == "--port") {
      options->port = static_cast<int>(std::strtol(value, &end, 10));
      if (*end || options->port < 0 || options->port > 65535) return false;
    } else if (flag == "--rate") {
      options->rate = std::strtod(value, &end);
      if (*end || options->rate < 0) return false;
    } else if (flag == "--seed") {
      options->seed = static_cast<uint32_t>(std::strtoul(value, &end, 10));
      if (*end) return false;
    } else if (flag == "--scenario") {
      options->scenario = value;
    } else {
      return false;
    }
  }
  return true;
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int local_hour() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

// Runs `action` once, `ms` from now, on the main loop.
void after(int64_t ms, std::function<void()> action) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<int64_t>(ms, 0)),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(action)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

std::string describe_items(const nlohmann::ordered_json& items) {
  std::string text;
  if (!items.is_object()) return items.dump();
  for (const auto& [name, units] : items.items()) {
    if (!text.empty()) text += ", ";
    text += std::to_string(units.is_array() ? units.size() : 0) + " " + name;
  }
  return text;
}

std::string label(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

class Simulator {
 public:
  explicit Simulator(const Options& options) : options_(options), menu_(options.seed) {
    station("1");  // the station of the shipped configuration
  }

  bool listen() {
    server_ = soup_server_new("server-header", "kettlebay-simulator", nullptr);
    soup_server_add_websocket_handler(server_, nullptr, nullptr, nullptr, on_link, this, nullptr);
    GError* error = nullptr;
    GInetAddress* address = g_inet_address_new_from_string(options_.host.c_str());
    if (!address) {
      std::fprintf(stderr, "not an address: %s\n", options_.host.c_str());
      return false;
    }
    GSocketAddress* socket_address = g_inet_socket_address_new(address, options_.port);
    g_object_unref(address);
    const bool ok = soup_server_listen(server_, socket_address, SoupServerListenOptions(0), &error);
    g_object_unref(socket_address);
    if (!ok) {
      std::fprintf(stderr, "cannot listen on %s:%d: %s\n", options_.host.c_str(), options_.port,
                   error->message);
      g_error_free(error);
      return false;
    }
    std::printf("listening on ws://%s:%d\n", options_.host.c_str(), options_.port);
    return true;
  }

  void play(const std::vector<Step>& steps) {
    for (const Step& step : steps) after(step.at_ms, [this, step] { apply(step); });
  }

  void generate() {
    if (options_.rate <= 0) return;
    const guint interval = static_cast<guint>(60000.0 / options_.rate);
    g_timeout_add(
        interval,
        [](gpointer self) -> gboolean {
          static_cast<Simulator*>(self)->new_orders();
          return G_SOURCE_CONTINUE;
        },
        this);
    after(1000, [this] { new_orders(); });  // the first one soon after start
  }

  ~Simulator() {
    for (auto& display : displays_)
      if (display->connection) g_object_unref(display->connection);
    if (server_) {
      soup_server_disconnect(server_);
      g_object_unref(server_);
    }
  }

 private:
  struct Display {
    Simulator* simulator;
    std::string station;
    SoupWebsocketConnection* connection;
  };

  Station& station(const std::string& id) {
    return stations_.try_emplace(id, local_hour()).first->second;
  }

  void send(const std::string& station_id, const std::string& text, const std::string& what) {
    int count = 0;
    for (auto& display : displays_) {
      if (display->station != station_id || !display->connection ||
          soup_websocket_connection_get_state(display->connection) != SOUP_WEBSOCKET_STATE_OPEN)
        continue;
      soup_websocket_connection_send_text(display->connection, text.c_str());
      ++count;
    }
    std::printf("-> station %s: %s%s\n", station_id.c_str(), what.c_str(),
                count ? "" : " (no display connected)");
  }

  void send_update(const std::string& station_id, const nlohmann::ordered_json& update) {
    const std::string status =
        update.contains("orderStatus") ? update["orderStatus"].get<std::string>() : "in progress";
    send(station_id, update.dump(),
         "order " + label(update["orderId"]) + " [" + label(update["orderHash"]) + "] " + status +
             ": " + describe_items(update["items"]));
  }

  void apply(const Step& step) {
    switch (step.kind) {
      case Step::Kind::kOrder:
        send_update(step.station, station(step.station)
                                      .upsert(step.number, step.hash, step.items, step.status,
                                              now_ms(), step.age_ms));
        break;
      case Step::Kind::kRaw:
        send(step.station, step.raw, "raw frame: " + step.raw.substr(0, 60));
        break;
      case Step::Kind::kDrop:
        std::printf("x dropping every link without a close frame\n");
        for (auto& display : displays_) {
          if (!display->connection) continue;
          g_io_stream_close(soup_websocket_connection_get_io_stream(display->connection), nullptr,
                            nullptr);
        }
        break;
      case Step::Kind::kUnread:
        std::printf("x leaving every frame from displays unread from now on\n");
        unread_ = true;
        break;
      case Step::Kind::kClose:
        std::printf("x closing every link with a close frame\n");
        for (auto& display : displays_)
          if (display->connection)
            soup_websocket_connection_close(display->connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY,
                                            "closing for the scenario");
        break;
    }
  }

  // A new order for every station, moved along as a kitchen would see it:
  // items may change while it is prepared, then it is totalled (or voided),
  // and some are paid before they are served.
  void new_orders() {
    for (auto& [id, kitchen] : stations_) {
      const std::string station_id = id;
      const nlohmann::ordered_json number = next_number_++;
      const nlohmann::ordered_json hash = menu_.hash();
      auto items = std::make_shared<nlohmann::ordered_json>(menu_.items());
      send_update(station_id, kitchen.upsert(number, hash, *items, std::nullopt, now_ms()));
      if (menu_.chance(0.3)) {
        after(menu_.between(8000, 20000), [this, station_id, number, hash, items] {
          if (!station(station_id).find_active(hash)) return;
          const nlohmann::ordered_json more = menu_.items();
          for (const auto& [name, units] : more.items()) (*items)[name] = units;
          send_update(station_id,
                      station(station_id).upsert(number, hash, *items, std::nullopt, now_ms()));
        });
      }
      const bool void_it = menu_.chance(0.08);
      after(menu_.between(25000, 45000), [this, station_id, number, hash, items, void_it] {
        if (!station(station_id).find_active(hash)) return;
        send_update(
            station_id,
            station(station_id).upsert(number, hash, *items, void_it ? "Void" : "Total", now_ms()));
        if (void_it || !menu_.chance(0.5)) return;
        after(menu_.between(5000, 30000), [this, station_id, number, hash, items] {
          if (!station(station_id).find_active(hash)) return;
          send_update(station_id,
                      station(station_id).upsert(number, hash, *items, "Paid", now_ms()));
        });
      });
    }
  }

  void on_message(Display* display, const std::string& text) {
    if (unread_) {
      std::printf("<- station %s: frame left unread\n", display->station.c_str());
      return;
    }
    const auto message = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!message.is_object() || message.value("type", "") != "serve" ||
        !message.contains("orderHash") || !message.contains("elapsed") ||
        !message["elapsed"].is_number()) {
      std::printf("<- station %s: unreadable message: %s\n", display->station.c_str(),
                  text.substr(0, 200).c_str());
      return;
    }
    const nlohmann::ordered_json& hash = message["orderHash"];
    const int64_t elapsed = message["elapsed"].get<int64_t>();
    switch (station(display->station).serve(hash, elapsed, local_hour())) {
      case ServeOutcome::kServed:
        std::printf("<- station %s: serve [%s] after %lld ms\n", display->station.c_str(),
                    label(hash).c_str(), static_cast<long long>(elapsed));
        break;
      case ServeOutcome::kAlreadyServed:
        std::printf("<- station %s: serve [%s] ignored: already served\n", display->station.c_str(),
                    label(hash).c_str());
        break;
      case ServeOutcome::kUnknown:
        std::printf("<- station %s: serve [%s] ignored: no such order\n", display->station.c_str(),
                    label(hash).c_str());
        break;
    }
  }

  static void on_link(SoupServer*, SoupServerMessage* message, const char*,
                      SoupWebsocketConnection* connection, gpointer self_ptr) {
    auto* self = static_cast<Simulator*>(self_ptr);
    std::string type = "?", id = "1";
    if (const char* query = g_uri_get_query(soup_server_message_get_uri(message))) {
      if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
        if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "type")))
          type = value;
        if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "id"))) id = value;
        g_hash_table_unref(params);
      }
    }
    auto display = std::make_unique<Display>(
        Display{self, id, SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection))});
    std::printf("+ station %s: display connected (type %s)\n", id.c_str(), type.c_str());
    g_signal_connect(
        connection, "message",
        G_CALLBACK(+[](SoupWebsocketConnection*, gint kind, GBytes* bytes, gpointer d) {
          auto* display = static_cast<Display*>(d);
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          if (kind == SOUP_WEBSOCKET_DATA_TEXT)
            display->simulator->on_message(display, std::string(data, size));
        }),
        display.get());
    g_signal_connect(connection, "closed", G_CALLBACK(+[](SoupWebsocketConnection*, gpointer d) {
                       auto* display = static_cast<Display*>(d);
                       std::printf("- station %s: display left\n", display->station.c_str());
                       g_object_unref(display->connection);
                       display->connection = nullptr;
                     }),
                     display.get());
    self->displays_.push_back(std::move(display));
    // Every new link gets the station's whole state first.
    const Station& kitchen = self->station(id);
    soup_websocket_connection_send_text(connection, kitchen.snapshot().dump().c_str());
    std::printf("-> station %s: init, %zu active, %zu served\n", id.c_str(),
                kitchen.active().size(), kitchen.served().size());
  }

  Options options_;
  Menu menu_;
  SoupServer* server_ = nullptr;
  std::map<std::string, Station> stations_;
  std::vector<std::unique_ptr<Display>> displays_;
  int next_number_ = 101;
  bool unread_ = false;  // frames from displays are taken off the link and forgotten
};

}  // namespace
}  // namespace simulator

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // one line at a time, also into a pipe
  simulator::Options options;
  if (!simulator::parse_options(argc, argv, &options)) {
    std::fputs(simulator::kUsage, stderr);
    return 2;
  }
  std::vector<simulator::Step> steps;
  if (!options.scenario.empty()) {
    std::string error;
    auto loaded = simulator::load_scenario(options.scenario, &error);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    steps = std::move(*loaded);
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int status = 0;
  {
    simulator::Simulator simulator(options);
    if (simulator.listen()) {
      if (options.scenario.empty())
        simulator.generate();
      else
        simulator.play(steps);
      for (int signal : {SIGINT, SIGTERM})
        g_unix_signal_add(
            signal,
            [](gpointer l) -> gboolean {
              g_main_loop_quit(static_cast<GMainLoop*>(l));
              return G_SOURCE_REMOVE;
            },
            loop);
      g_main_loop_run(loop);
      std::printf("stopped\n");
    } else {
      status = 1;
    }
  }
  g_main_loop_unref(loop);
  return status;
}
