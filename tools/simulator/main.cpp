// kettlebay-simulator: a production server for trying the display and for its
// end-to-end tests. It keeps each station's orders and figures, sends every
// display an init snapshot when its link opens, sends order updates, and
// takes serve notices. Orders come from a built-in menu at a steady rate, or
// from a scripted scenario. Everything it sends and receives is printed.
// This file holds its options and its main loop.
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "scenario.h"
#include "simulator.h"

namespace simulator {
namespace {

constexpr const char* kUsage =
    "usage: kettlebay-simulator [--host ADDRESS] [--port PORT] [--rate ORDERS_PER_MINUTE]\n"
    "                           [--later PERCENT] [--seed N] [--scenario FILE]\n"
    "  --host      address to listen on (default 127.0.0.1)\n"
    "  --port      WebSocket port (default 8080)\n"
    "  --rate      new orders per minute from the built-in menu (default 4; 0 for none)\n"
    "  --later     the share of them, in percent, due 20 to 90 minutes ahead (default 0)\n"
    "  --seed      seed of the order generator (default: the time)\n"
    "  --scenario  play a file of JSON lines instead of generating orders\n";

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  double rate = 4;
  double later = 0;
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
    } else if (flag == "--later") {
      options->later = std::strtod(value, &end);
      if (*end || !(options->later >= 0 && options->later <= 100)) return false;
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
    simulator::Simulator simulator(options.seed);
    if (simulator.listen(options.host, options.port)) {
      if (options.scenario.empty())
        simulator.generate(options.rate, options.later);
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
