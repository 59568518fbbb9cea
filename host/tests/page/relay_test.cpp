// The relay that carries the page's link, as any local program could reach
// it: it answers only a SOCKS5 CONNECT to the station's own server, and
// hostile or broken clients are closed without harm to the page's link.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "link_relay.h"
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

std::string port_bytes(int port) { return bytes({port >> 8 & 0xff, port & 0xff}); }

// A client of the relay on a non-blocking socket, driven while the main loop
// (where the relay runs) keeps turning.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~Client() { close(fd_); }

  // Sends all of `data` unless the relay closes first.
  void send_all(const std::string& data) {
    size_t sent = 0;
    EXPECT_TRUE(wait_until("until the relay has taken what the client sends, or closed", [&] {
      const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
      return sent == data.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }));
  }

  // Reads until the relay closes (true), or, where `text` is given, until
  // what it has read holds `text` (false, the link still open). A test
  // that waits for neither fails.
  [[nodiscard]] bool closes(const std::string& text = {}, const WaitOptions& options = {}) {
    bool closed = false;
    const bool seen = wait_until(
        text.empty() ? "until the relay closes the client's link"
                     : "until the relay closes the client's link or passes on " + text,
        [&] {
          char buffer[4096];
          const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
          if (n > 0) received_.append(buffer, static_cast<size_t>(n));
          closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
          return closed || (!text.empty() && received_.find(text) != std::string::npos);
        },
        options);
    return seen && closed;
  }

  const std::string& received() const { return received_; }

 private:
  int fd_;
  std::string received_;
};

class Relay : public LinkedPage {
 protected:
  int relayPort() { return relay()->port(); }
};

TEST_F(Relay, AnswersOnlyAConnectToTheStationsServerAndKeepsTheLink) {
  startLinked();
  ASSERT_EQ(server_.links().size(), 1u);
  // A client that never says a word is given up after a while.
  Client silent(relayPort());

  const std::string greeting = bytes({5, 1, 0});
  const std::string accepted = bytes({5, 0});
  const auto reply = [](int code) { return bytes({5, code, 0, 1, 0, 0, 0, 0, 0, 0}); };
  const auto connect_to = [&](std::initializer_list<int> ipv4, int port) {
    return bytes({5, 1, 0, 1}) + bytes(ipv4) + port_bytes(port);
  };
  const int port = server_.port();
  struct Case {
    const char* name;
    std::string sent;
    std::string answer;  // all the relay says before it closes
  };
  const Case cases[] = {
      {"SOCKS4", bytes({4, 1}) + port_bytes(port) + bytes({127, 0, 0, 1, 0}), ""},
      {"an HTTP request", "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", ""},
      {"a password only", bytes({5, 1, 2}), bytes({5, 0xff})},
      {"BIND", greeting + bytes({5, 2, 0, 1, 127, 0, 0, 1}) + port_bytes(port),
       accepted + reply(7)},
      {"UDP", greeting + bytes({5, 3, 0, 1, 127, 0, 0, 1}) + port_bytes(port), accepted + reply(7)},
      {"another port of the server", greeting + connect_to({127, 0, 0, 1}, port + 1),
       accepted + reply(2)},
      {"another host", greeting + connect_to({127, 0, 0, 2}, port), accepted + reply(2)},
      {"the server by name", greeting + bytes({5, 1, 0, 3, 9}) + "localhost" + port_bytes(port),
       accepted + reply(2)},
      {"the server, with more behind the request",
       greeting + connect_to({127, 0, 0, 1}, port) + "GET", accepted + reply(1)},
      {"an unknown address type", greeting + bytes({5, 1, 0, 9, 0, 0}), accepted + reply(8)},
      {"megabytes of junk", std::string(4 << 20, 'A'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(relayPort());
    client.send_all(c.sent);
    EXPECT_TRUE(client.closes());
    EXPECT_EQ(client.received(), c.answer);
  }

  // The station's own server is reached, as the page reaches it: what the
  // client sends next is the server's to answer.
  Client good(relayPort());
  good.send_all(greeting + connect_to({127, 0, 0, 1}, port));
  ASSERT_FALSE(good.closes(accepted + reply(0)));
  EXPECT_EQ(good.received(), accepted + reply(0));
  good.send_all("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_FALSE(good.closes("HTTP/1.1 ")) << good.received();

  // The relay gives a client ten seconds to say where it goes.
  EXPECT_TRUE(silent.closes({}, WaitOptions{}.takes(10000)));
  // None of it touched the page's link.
  EXPECT_EQ(server_.links().size(), 1u);
  serverSends(nlohmann::json{{"type", "init"}});
  EXPECT_EQ(eval("return statusLight.textContent"), "ON");
}

// `text` as one text message compressed with per-message compression
// (RFC 7692): deflated, its flush's empty block left off, RSV1 set.
std::string compressed_text_frame(const std::string& text) {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW, -1);
  std::string deflated(text.size() + 64, '\0');
  gsize read = 0, written = 0;
  g_converter_convert(G_CONVERTER(compressor), text.data(), text.size(), deflated.data(),
                      deflated.size(), G_CONVERTER_FLUSH, &read, &written, nullptr);
  g_object_unref(compressor);
  deflated.resize(written - 4);  // 00 00 ff ff
  return std::string{'\xc1', static_cast<char>(deflated.size())} + deflated;
}

// A server that answers every link's handshake, then sends `frame` as it is:
// what a broken production server puts on the wire. Offered compression, it
// takes it, as most servers do, and sends `compressed` instead. It runs on
// the main loop, as the relay does, so it never waits.
class RawServer {
 public:
  explicit RawServer(std::string frame, std::string compressed = {})
      : frame_(std::move(frame)), compressed_(std::move(compressed)) {
    service_ = g_socket_service_new();
    port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
    g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
  }
  ~RawServer() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    pump(50);  // lets pending reads end before the links go
  }
  int port() const { return port_; }
  size_t links() const { return links_.size(); }
  const std::string& request(size_t link) const { return links_[link]->request; }

 private:
  struct Link {
    RawServer* server = nullptr;
    GSocketConnection* connection = nullptr;
    std::string request;
    char buffer[4096];
    ~Link() { g_object_unref(connection); }
  };

  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                              gpointer self) {
    auto* server = static_cast<RawServer*>(self);
    auto link = std::make_unique<Link>();
    link->server = server;
    link->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
    read_more(link.get());
    server->links_.push_back(std::move(link));
    return TRUE;
  }

  static void read_more(Link* link) {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(link->connection)),
                              link->buffer, sizeof link->buffer, G_PRIORITY_DEFAULT, nullptr,
                              on_read, link);
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer link_ptr) {
    auto* link = static_cast<Link*>(link_ptr);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (n <= 0) return;
    link->request.append(link->buffer, static_cast<size_t>(n));
    if (link->request.find("\r\n\r\n") == std::string::npos) return read_more(link);
    const std::string key_name = "Sec-WebSocket-Key: ";
    const size_t at = link->request.find(key_name) + key_name.size();
    const std::string key = link->request.substr(at, link->request.find("\r\n", at) - at) +
                            "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    guint8 digest[20];
    gsize length = sizeof digest;
    GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
    g_checksum_update(sha1, reinterpret_cast<const guchar*>(key.data()), key.size());
    g_checksum_get_digest(sha1, digest, &length);
    g_checksum_free(sha1);
    gchar* accept = g_base64_encode(digest, length);
    const bool compress = !link->server->compressed_.empty() &&
                          link->request.find("permessage-deflate") != std::string::npos;
    const std::string answer =
        std::string("HTTP/1.1 101 Switching Protocols\r\n") +
        "Upgrade: websocket\r\nConnection: Upgrade\r\n" + "Sec-WebSocket-Accept: " + accept +
        "\r\n" + (compress ? "Sec-WebSocket-Extensions: permessage-deflate\r\n" : "") + "\r\n" +
        (compress ? link->server->compressed_ : link->server->frame_);
    g_free(accept);
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(link->connection)),
                              answer.data(), answer.size(), nullptr, nullptr, nullptr);
  }

  std::string frame_;
  std::string compressed_;
  GSocketService* service_;
  int port_;
  std::vector<std::unique_ptr<Link>> links_;
};

TEST_F(Relay, SaysWhyTheEngineRefusedTheServersFrames) {
  // A snapshot in Latin-1, not UTF-8, on every link: the engine fails each.
  // Compressed, the relay could not see inside it: it takes the engine's
  // offer of compression out, and the server sends it plain.
  const std::string snapshot =
      "{\"type\": \"init\", \"activeOrders\": [{\"orderNum\": \"Caf\xe9\"}]}";
  RawServer server(std::string{'\x81', static_cast<char>(snapshot.size())} + snapshot,
                   compressed_text_frame(snapshot));
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(server.port()) + "}");
  useControlledClock(kLocalNoon);
  ::testing::internal::CaptureStderr();
  loadPage();
  ASSERT_TRUE(
      waitUntil("until the server has taken the first link", [&] { return server.links() == 1; }));
  // Tried again after the usual delay, and refused the same way: not
  // reported again.
  ASSERT_EQ(retryDelays(1).size(), 1u);
  ASSERT_TRUE(
      waitUntil("until the server has taken the second link", [&] { return server.links() == 2; }));
  ASSERT_TRUE(waitForLinkClosed());
  // The page reports a link's end once the host has said why it ended:
  // once two more answers of the host's have come, and a second report
  // would have reached it, what the host was told is all on standard error.
  eval(
      "await hostBridge.invoke('station.link_end_reason', {}); "
      "await hostBridge.invoke('station.link_end_reason', {});");
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string reason =
      ": link lost: the server sent a text frame that is not UTF-8; the engine closes such a link";
  EXPECT_NE(said.find(reason), std::string::npos) << said;
  EXPECT_EQ(said.find(reason), said.rfind(reason)) << said;
  EXPECT_EQ(eval("return orders.length"), 0);
  EXPECT_EQ(server.request(0).find("permessage-deflate"), std::string::npos) << server.request(0);
}

}  // namespace
}  // namespace kettlebay::testing
