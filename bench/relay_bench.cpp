// What the link relay adds to a round trip: small frames sent to an echo
// server on 127.0.0.1 and back, straight and through the relay, the two
// taking turns. The relay runs on this process's main loop, as in the
// display; the echo server and the client are threads of their own. Prints
// one "name value" line per figure.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "link_relay.h"

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kRounds = 5;
constexpr size_t kFrame = 64;  // about a serve notice
// The relay passes nothing on until the engine's opening handshake is whole,
// and reads the server's answer before its frames: each link opens with
// these headers, which the echo server sends back as its answer.
constexpr char kOpening[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n\r\n";

int tcp_socket() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool read_exactly(int fd, char* buffer, size_t size) {
  for (size_t got = 0; got < size;) {
    const ssize_t n = recv(fd, buffer + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Echoes every connection back, one thread each.
int start_echo_server() {
  const int listener = tcp_socket();
  sockaddr_in address = loopback(0);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 16);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread([listener] {
    for (;;) {
      const int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::thread([fd] {
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) send(fd, buffer, n, 0);
        close(fd);
      }).detach();
    }
  }).detach();
  return ntohs(address.sin_port);
}

int connect_to(int port) {
  const int fd = tcp_socket();
  const sockaddr_in address = loopback(port);
  return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

int connect_through_relay(int relay_port, int echo_port) {
  const int fd = connect_to(relay_port);
  const unsigned char request[] = {5,
                                   1,
                                   0,
                                   5,
                                   1,
                                   0,
                                   1,
                                   127,
                                   0,
                                   0,
                                   1,
                                   static_cast<unsigned char>(echo_port >> 8),
                                   static_cast<unsigned char>(echo_port & 0xff)};
  char reply[12];
  if (fd < 0 || send(fd, request, sizeof request, 0) != sizeof request ||
      !read_exactly(fd, reply, sizeof reply) || reply[1] != 0 || reply[3] != 0)
    return -1;
  return fd;
}

bool open_link(int fd) {
  char back[sizeof kOpening - 1];
  return fd >= 0 && send(fd, kOpening, sizeof back, 0) == sizeof back &&
         read_exactly(fd, back, sizeof back);
}

// Microseconds of each round trip on `fd`: binary frames, unmasked as a
// server's are, so that the relay reads the echo as frames from a server.
std::vector<double> round_trips(int fd) {
  std::vector<double> times;
  char frame[kFrame] = {static_cast<char>(0x82), static_cast<char>(kFrame - 2)}, back[kFrame];
  for (int i = 0; i < kRoundTrips; ++i) {
    const auto start = std::chrono::steady_clock::now();
    send(fd, frame, sizeof frame, 0);
    if (!read_exactly(fd, back, sizeof back)) break;
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return times;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

}  // namespace

int main() {
  auto relay = kettlebay::LinkRelay::start(nullptr);
  if (!relay) {
    std::fprintf(stderr, "no relay\n");
    return 1;
  }
  const int echo_port = start_echo_server();
  relay->allow("127.0.0.1", static_cast<uint16_t>(echo_port));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::vector<double> direct, relayed;
  bool ok = true;
  std::thread client([&] {
    for (int round = 0; round < kRounds && ok; ++round) {
      const int straight = connect_to(echo_port);
      const int through = connect_through_relay(relay->port(), echo_port);
      ok = open_link(straight) && open_link(through);
      if (ok) {
        const auto a = round_trips(straight), b = round_trips(through);
        direct.insert(direct.end(), a.begin(), a.end());
        relayed.insert(relayed.end(), b.begin(), b.end());
      }
      close(straight);
      close(through);
    }
    g_main_loop_quit(loop);
  });
  g_main_loop_run(loop);
  client.join();
  g_main_loop_unref(loop);
  if (!ok) {
    std::fprintf(stderr, "no link to the echo server, straight or through the relay\n");
    return 1;
  }
  std::printf("round_trips_each %zu\n", direct.size());
  std::printf("direct_median_us %.1f\n", percentile(direct, 0.5));
  std::printf("relayed_median_us %.1f\n", percentile(relayed, 0.5));
  std::printf("direct_p99_us %.1f\n", percentile(direct, 0.99));
  std::printf("relayed_p99_us %.1f\n", percentile(relayed, 0.99));
  std::printf("added_median_us %.1f\n", percentile(relayed, 0.5) - percentile(direct, 0.5));
  return 0;
}
