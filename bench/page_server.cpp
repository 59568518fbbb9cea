// Serves the page files over HTTP on 127.0.0.1, so that the baselines (the
// bare engine, a browser) show the same page and board as the display: the
// index first loads a stand-in for the display's hostBridge, which answers
// the station configuration from the given file and takes the station
// service's calls, so that the page's modules run, link to the simulator
// and draw the same cards.
//
//   page_server PAGE_DIR CONFIG_FILE PORT
#include <libsoup/soup.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app_origin.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Site {
  std::string dir;
  std::string stand_in;
};

void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
           gpointer site_ptr) {
  const auto& site = *static_cast<Site*>(site_ptr);
  std::string name = path;
  std::string body;
  if (name == "/stand-in.js") {
    body = site.stand_in;
  } else if (name.find("..") == std::string::npos) {
    if (name == "/") name = "/index.html";
    body = read_text(site.dir + name);
    if (name == "/index.html") {
      // The stand-in runs before every script of the page.
      const size_t head = body.find("<head>");
      if (head != std::string::npos)
        body.insert(head + 6, "\n    <script src=\"/stand-in.js\"></script>");
    }
  }
  if (body.empty()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  soup_server_message_set_status(message, 200, nullptr);
  soup_server_message_set_response(message, std::string(kettlebay::content_type_for(name)).c_str(),
                                   SOUP_MEMORY_COPY, body.data(), body.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_server PAGE_DIR CONFIG_FILE PORT\n");
    return 2;
  }
  const std::string config = read_text(argv[2]);
  Site site{argv[1],
            "window.hostBridge = { invoke: (command, args) => {\n"
            "  if (command === 'read_file') return Promise.resolve(" +
                nlohmann::json(config).dump() +
                ");\n"
                "  if (command === 'station.kept_serves') return Promise.resolve([]);\n"
                "  if (command.startsWith('station.')) return Promise.resolve(null);\n"
                "  return Promise.reject('Command ' + command + ' not found');\n"
                "} };\n"};
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, serve, &site, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, std::atoi(argv[3]), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "cannot listen: %s\n", error->message);
    return 1;
  }
  std::printf("serving %s on http://127.0.0.1:%s/\n", argv[1], argv[3]);
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
