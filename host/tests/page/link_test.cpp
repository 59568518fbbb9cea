// The production-server link in the real page, against a WebSocket server on
// 127.0.0.1: snapshots, order updates, serve notices, and the link's recovery.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

json update(const json& number, const json& hash, const json& status = nullptr) {
  json message = {{"type", "order"},
                  {"orderId", number},
                  {"orderHash", hash},
                  {"items", {{"Burger", {{{"modifiers", {"no onion"}}}}}}}};
  if (!status.is_null()) message["orderStatus"] = status;
  return message;
}

json record(int number, const std::string& hash, const json& status, bool served = false) {
  return {{"orderNum", number},
          {"orderId", hash},
          {"items", {{"Tea", json::array({json::object()})}}},
          {"elapsed", 5000},
          {"runningSince", nullptr},
          {"served", served},
          {"status", status}};
}

class Link : public LinkedPage {};

// The delays from each close to the next try are the doubling ones, within
// their spread.
void expectDoublingDelays(const std::vector<double>& delays) {
  const double expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
  ASSERT_EQ(delays.size(), std::size(expected));
  for (size_t i = 0; i < delays.size(); ++i) {
    EXPECT_GE(delays[i], expected[i] * 0.8) << "attempt " << i + 1;
    EXPECT_LE(delays[i], expected[i] * 1.2) << "attempt " << i + 1;
  }
}

TEST_F(Link, ABareSnapshotEmptiesTheDisplayAndRefreshesTheFooterAtOnce) {
  startLinked();
  eval(R"(orders = [{orderNum: 1, orderId: 'a', items: {}, elapsed: 0, runningSince: null,
                     served: false, status: 'Total'}];
          ordersHistory = [orders[0]]; servedTimesThisHour = [5000]; hourlyAverages = [1000];
          selectedIndex = 0; currentHour = 3; render();)");
  serverSends(json{{"type", "init"}});
  EXPECT_EQ(eval("return [orders, ordersHistory, servedTimesThisHour, hourlyAverages, currentHour, "
                 "selectedIndex, ordersContainer.children.length, statusLight.textContent, "
                 "statusLight.className, avgTimes.textContent]"),
            json({json::array(), json::array(), json::array(), json::array(), 12, 0, 0, "ON", "on",
                  "0 / 0"}));
}

TEST_F(Link, SnapshotTakesTheHourGivenWhenItIsAnHourOfTheDay) {
  startLinked();
  struct Case {
    const char* given;
    int hour;
  };
  // 0 is midnight's hour, not a missing one.
  const Case cases[] = {{"0", 0},   {"5", 5},    {"23", 23},    {"null", 12}, {"24", 12},
                        {"-1", 12}, {"2.5", 12}, {"\"3\"", 12}, {"true", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    serverSends(std::string(R"({"type": "init", "currentHour": )") + c.given + "}");
    EXPECT_EQ(eval("return currentHour"), c.hour);
  }
  serverSends(json{{"type", "init"}});
  EXPECT_EQ(eval("return currentHour"), 12);
}

TEST_F(Link, SnapshotReplacesTheStateTakesRecordsAsTheyAreAndKeepsARecall) {
  startLinked();
  eval(R"(const served = {orderNum: 9, orderId: 'old', items: {}, elapsed: 1000,
                          runningSince: null, served: true, status: 'Total'};
          ordersHistory = [served]; toggleRecall();)");
  serverSends(json{{"type", "init"},
                   {"activeOrders", {record(1, "a", "Total"), record(2, "b", nullptr), 7, nullptr}},
                   {"servedOrders", {record(3, "c", "Paid", true)}},
                   {"servedTimesThisHour", {60000, "x", 30000}},
                   {"hourlyAverages", {45000}},
                   {"currentHour", 12}});
  EXPECT_EQ(eval("return [orders.map(o => o.orderId), ordersHistory.map(o => o.orderId), "
                 "servedTimesThisHour, selectedIndex, avgTimes.textContent, "
                 "recalledOrder && recalledOrder.orderId, "
                 "document.getElementById('recalledOrder').style.display]"),
            json({{"a", "b"}, {"c"}, {60000, 30000}, 0, "45 / 45", "old", "block"}));
  // A snapshot plays no chime, even onto an empty board.
  EXPECT_EQ(soundsPlayed(), json::array());
  // Paused records show the elapsed time they came with.
  EXPECT_EQ(eval("return document.querySelector('.footer-right').textContent"), "5");
}

TEST_F(Link, DropsOrderUpdatesWithoutANumberOrAnItemMap) {
  startLinked();
  // A member of an otherwise good update, given a value or left out.
  const struct {
    const char* member;
    std::optional<json> value;  // none: the member is left out
  } dropped[] = {
      {"orderId", 0},           {"orderId", ""},           {"orderId", nullptr},
      {"orderId", false},       {"orderId", std::nullopt}, {"items", nullptr},
      {"items", std::nullopt},  {"items", "Burger"},       {"items", 5},
      {"items", json::array()},
  };
  for (const auto& c : dropped) {
    json message = update(1, "h");
    if (c.value)
      message[c.member] = *c.value;
    else
      message.erase(c.member);
    SCOPED_TRACE(message.dump());
    serverSends(message);
    EXPECT_EQ(eval("return orders.length"), 0);
  }
  EXPECT_EQ(consoleLines().size(), 1u);  // only the configuration; dropped updates log nothing
  // Any type but "init" makes an order update.
  json serve = update(5, "h5");
  serve["type"] = "serve";
  serverSends(serve);
  serverSends(update("A-6", "h6"));
  EXPECT_EQ(eval("return orders.map(o => [o.orderNum, o.orderId])"),
            json({{5, "h5"}, {"A-6", "h6"}}));
}

TEST_F(Link, FirstOrderOnAnEmptyBoardChimesAndIsSelected) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  serverSends(update(2, "b", "Total"));
  ASSERT_TRUE(waitUntil("until the chime plays", [&] {
    return soundsPlayed().size() == 1 && soundsPlayed()[0]["state"] != "started";
  }));
  json sounds = soundsPlayed();
  EXPECT_EQ(sounds[0]["file"], "/firstitem.mp3");
  // The engine may hand back the volume as its media pipeline holds it, a
  // single-precision figure.
  EXPECT_NEAR(sounds[0]["volume"].get<double>(), 0.2, 1e-6);
  EXPECT_EQ(sounds[0]["state"], "playing");

  // Serve both: the selection ends at -1, and the next arrival chimes again.
  eval("serveBtn.click(); serveBtn.click();");
  EXPECT_EQ(eval("return [orders.length, selectedIndex]"), json({0, -1}));
  serverSends(update(3, "c"));
  EXPECT_EQ(eval("return [orders.length, selectedIndex]"), json({1, 0}));
  ASSERT_TRUE(waitUntil("until the second chime", [&] { return soundsPlayed().size() == 2; }));
  EXPECT_EQ(soundsPlayed()[1]["file"], "/firstitem.mp3");
}

TEST_F(Link, UpdatesReplaceItemsAndStatusButKeepTheNumberAndTimer) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  tick(3000);
  json later = update(99, "a");
  later["items"] = {{"Salad", json::array({json::object(), json::object()})}};
  serverSends(later);
  EXPECT_EQ(eval(R"(const card = document.querySelector('.order-card');
      return [orders.length, orders[0].orderNum, orders[0].status === undefined,
              card.querySelector('.header-right').textContent,
              card.querySelector('.order-item-line').textContent,
              card.querySelector('.footer-left').textContent,
              card.querySelector('.footer-right').textContent];)"),
            json({1, 1, true, "1", "2 Salad", "In Progress", "3"}));
  // Back in progress: Serve refuses it again.
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return orders.length"), 1);
}

TEST_F(Link, PaidForAServedOrderIsDroppedOtherUpdatesMakeANewOrder) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  eval("serveBtn.click()");
  serverSends(update(1, "a", "Paid"));
  EXPECT_EQ(eval("return orders.length"), 0);

  // A served order updated otherwise comes back as a new record, timed from zero.
  tick(5000);
  serverSends(update(1, "a", "Void"));
  EXPECT_EQ(eval("return [orders.length, orders[0] !== ordersHistory[0], orders[0].elapsed, "
                 "document.querySelector('.footer-right').textContent]"),
            json({1, true, 0, "0"}));
  // With a served and an active record of one identity, "Paid" is still dropped.
  serverSends(update(1, "a", "Paid"));
  EXPECT_EQ(eval("return orders[0].status"), "Void");
}

TEST_F(Link, FramesThatAreNotJsonAreLoggedAndChangeNothing) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  for (const char* frame : {"{not json", "", "[1,", "\"unterminated"})
    serverSends(std::string(frame));
  const int before = eval("return __observed.messagesHandled").get<int>();
  server_.send_binary("{\"type\":\"init\"}");
  ASSERT_TRUE(waitForPage("__observed.messagesHandled > " + std::to_string(before)));
  for (const char* frame : {"[]", "5", "null", "\"text\""}) serverSends(std::string(frame));
  EXPECT_EQ(consoleErrors(), std::vector<std::string>(5, "Invalid JSON received"));
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"a"}));
}

TEST_F(Link, ServeNoticeCarriesTheIdentityTwiceAndTheElapsedTime) {
  startLinked();
  serverSends(update(17, json{{"k", 1}}, "Total"));  // an identity of any JSON type
  serverSends(update(18, 4242, "Paid"));
  tick(4321);
  eval("nextBtn.click(); serveBtn.click();");
  EXPECT_EQ(receivedUpToNow(),
            std::vector<std::string>{
                R"({"type":"serve","orderId":4242,"orderHash":4242,"elapsed":4321})"});
}

TEST_F(Link, ItsEndIsReportedByWhatHappened) {
  startLinked();
  struct Case {
    bool opened, timed_out;
    int code;
    bool clean;
    const char* reason;
    const char* text;
  };
  const Case cases[] = {
      {true, false, 1000, true, "", "link closed by the server (code 1000)"},
      // A close frame on a link whose end was not clean is still the server's.
      {true, false, 1000, false, "", "link closed by the server (code 1000)"},
      {true, false, 1001, true, "bye", "link closed by the server (code 1001, bye)"},
      {true, false, 1006, false, "", "link lost (code 1006)"},
      {false, false, 1006, false, "", "cannot connect"},
      {false, true, 1006, false, "", "no answer to the opening handshake within 10 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval("return linkEndText(" + json(c.opened).dump() + ", " + json(c.timed_out).dump() +
                   ", {code: " + std::to_string(c.code) + ", wasClean: " + json(c.clean).dump() +
                   ", reason: " + json(c.reason).dump() + "})"),
              c.text);
  }
}

// How the server fails the display: it is gone, or it takes every link and
// closes it at once, its snapshot sent.
enum class Failing { kServerStopped, kEveryLinkClosedAtOnce };

class LinkBackoff : public Link, public ::testing::WithParamInterface<Failing> {};

TEST_P(LinkBackoff, ReopensAtADoublingDelayAndStartsOverOnceALinkStays) {
  startLinked();
  const bool stopped = GetParam() == Failing::kServerStopped;
  if (stopped) {
    server_.stop();
  } else {
    server_.on_link_opened = [](WsTestServer::Link& link) {
      soup_websocket_connection_send_text(link.connection, R"({"type": "init"})");
      soup_websocket_connection_close(link.connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    };
    server_.close_links(true);
  }
  // Each attempt fails, at a growing delay.
  expectDoublingDelays(retryDelays(7));
  ASSERT_TRUE(waitForLinkClosed());
  EXPECT_EQ(server_.links().size(), stopped ? 1u : 8u);
  // Meanwhile the footer shows the link down (a server that takes every
  // link shows it up for the moment each is open).
  if (stopped) {
    tick(1000);
    EXPECT_EQ(eval("return statusLight.textContent"), "PRODUCTION IS OFFLINE");
  }

  // The server is well again: the next attempt opens. Once the link has
  // stayed open for ten seconds, the delay starts over.
  if (stopped)
    server_.start();
  else
    server_.on_link_opened = nullptr;
  ASSERT_TRUE(tickUntilLinked(server_.links().size() + 1));
  serverSends(json{{"type", "init"}});
  EXPECT_EQ(eval("return statusLight.textContent"), "ON");
  tick(10000);
  server_.close_links(true);
  const std::vector<double> again = retryDelays(1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_LE(again[0], 1000 * 1.2);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkBackoff,
                         ::testing::Values(Failing::kServerStopped,
                                           Failing::kEveryLinkClosedAtOnce),
                         [](const auto& info) {
                           return info.param == Failing::kServerStopped ? "ServerStopped"
                                                                        : "EveryLinkClosedAtOnce";
                         });

TEST_F(Link, AChangeOfTheNetworkTriesAnOfflineLinkOnceAndAtOnce) {
  startLinked();
  const auto network_changes = [&](int count) {
    for (int i = 0; i < count; ++i) {
      eval("dispatchEvent(new Event('kettlebay-network-changed'))");
      tick(50);
    }
  };
  // Online: a change of the network leaves the link alone.
  network_changes(3);
  tick(2000);
  EXPECT_EQ(eval("return __observed.linksOpened.length"), 1);

  // Offline, four attempts in: the next one would wait about 16 s.
  server_.stop();
  ASSERT_EQ(retryDelays(4).size(), 4u);
  ASSERT_TRUE(waitForLinkClosed());
  const double last_failed = eval("return Date.now()").get<double>();

  // A burst of changes brings one attempt, as soon as the burst settles.
  network_changes(3);
  tick(300);
  ASSERT_TRUE(waitForPage("__observed.linksOpened.length === 6"));
  EXPECT_LE(eval("return __observed.linksOpened.at(-1)").get<double>() - last_failed, 1000);
  // It failed too: the delay keeps growing for a server that stays away.
  const std::vector<double> next = retryDelays(1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_GE(next[0], 30000 * 0.8);
  // That try is refused before the server comes back.
  ASSERT_TRUE(waitForLinkClosed());

  // The server is back and the network changes: linked at once.
  server_.start();
  network_changes(1);
  tick(300);
  ASSERT_TRUE(waitUntil("until the server holds the page's link open",
                        [&] { return server_.open_link() != nullptr; }));
  serverSends(json{{"type", "init"}});
  EXPECT_EQ(eval("return statusLight.textContent"), "ON");
}

// A server host out of reach: a listener whose queue is full, so that a
// connection to it waits in SYN-SENT on the kernel's next attempt, as one to
// a server behind a pulled cable does.
class UnreachableServer {
 public:
  // Close-on-exec: a web process started meanwhile must not hold the port.
  UnreachableServer()
      : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
        queued_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // With a backlog of none, one connection fills the queue.
    connect(queued_, reinterpret_cast<sockaddr*>(&address), length);
  }
  ~UnreachableServer() { refuse(); }
  int port() const { return port_; }

  // Gone: a connection still trying is refused at its next attempt, a new
  // one at once.
  void refuse() {
    if (listener_ < 0) return;
    close(queued_);
    close(listener_);
    listener_ = queued_ = -1;
  }

  // The local ports of this machine's connections still trying to reach it.
  std::set<int> connecting() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    std::set<int> ports;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state == "02" && std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) == port_)
        ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
    return ports;
  }

 private:
  int listener_, queued_;
  int port_ = 0;
};

TEST_F(Link, AChangeOfTheNetworkGivesUpATryStillConnectingForAFreshOne) {
  UnreachableServer server;
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(server.port()) + "}");
  useControlledClock(kLocalNoon);
  loadPage();
  ASSERT_TRUE(waitUntil("until the page's connection waits on the unreachable server",
                        [&] { return server.connecting().size() == 1; }));
  const std::set<int> first = server.connecting();
  ASSERT_EQ(eval("return socket.readyState"), 0);

  eval("dispatchEvent(new Event('kettlebay-network-changed'))");
  tick(300);
  ASSERT_TRUE(waitForPage("__observed.linksOpened.length === 2"));
  EXPECT_EQ(eval("return socket.readyState"), 0);
  // The first try's connection to the server went with it; the fresh try
  // has one of its own.
  std::set<int> now;
  ASSERT_TRUE(waitUntil(
      "until the first try's connection is gone and the fresh try's alone waits",
      [&] {
        now = server.connecting();
        return now.size() == 1 && now != first;
      },
      WaitOptions{}.explaining(
          [&] { return std::to_string(now.size()) + " connections trying"; })));
  // The try given up starts no retries of its own.
  tick(5000);
  EXPECT_EQ(eval("return __observed.linksOpened.length"), 2);

  // The fresh try cannot connect: it goes again at once, once; then the
  // delay holds as before.
  server.refuse();
  ASSERT_TRUE(waitForPage("__observed.linksOpened.length === 3"));
  const std::vector<double> delays = retryDelays(1);
  ASSERT_EQ(delays.size(), 1u);
  EXPECT_GE(delays[0], 1000 * 0.8);
}

TEST_F(Link, ALinkThatDoesNotOpenWithinTenSecondsIsTriedAgain) {
  // A server that takes the connection and never answers the handshake.
  GSocketService* silent = g_socket_service_new();
  const guint16 port =
      g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(silent), nullptr, nullptr);
  std::vector<GSocketConnection*> taken;
  g_signal_connect(silent, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*,
                                  gpointer list) -> gboolean {
                     static_cast<std::vector<GSocketConnection*>*>(list)->push_back(
                         G_SOCKET_CONNECTION(g_object_ref(connection)));
                     return TRUE;
                   }),
                   &taken);
  writeStationConfig(R"({"KVSNum": 1, "ServerIP": "127.0.0.1", "ServerWSPort": )" +
                     std::to_string(port) + "}");
  useControlledClock(kLocalNoon);
  loadPage();
  ASSERT_TRUE(waitUntil("until the silent server has taken the connection",
                        [&] { return taken.size() == 1; }));
  tick(9900);
  EXPECT_EQ(eval("return socket.readyState"), 0);  // still connecting
  EXPECT_EQ(eval("return statusLight.textContent"), "PRODUCTION IS OFFLINE");
  tick(200);
  const std::vector<double> next = retryDelays(1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_GE(next[0], 1000 * 0.8);
  EXPECT_LE(next[0], 1000 * 1.2);
  EXPECT_TRUE(waitUntil("until the silent server has taken the second try",
                        [&] { return taken.size() == 2; }));

  g_socket_service_stop(silent);
  g_socket_listener_close(G_SOCKET_LISTENER(silent));
  g_object_unref(silent);
  for (GSocketConnection* connection : taken) g_object_unref(connection);
}

TEST_F(Link, ServesMadeOfflineReachTheServerOnceInOrderAndStayServed) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  serverSends(update(2, "b", "Total"));
  serverSends(update(3, "c", "Total"));
  tick(2000);
  server_.close_links(false);
  ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
  eval("serveBtn.click(); serveBtn.click();");  // served while offline, before any retry
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"c"}));

  // Reconnect: the two notices come first, in order, each once.
  ASSERT_TRUE(tickUntilLinked(2));
  EXPECT_EQ(receivedUpToNow(),
            (std::vector<std::string>{
                R"({"type":"serve","orderId":"a","orderHash":"a","elapsed":2000})",
                R"({"type":"serve","orderId":"b","orderHash":"b","elapsed":2000})"}));
  // The server's snapshot on this link was made before it read them.
  serverSends(json{{"type", "init"},
                   {"activeOrders",
                    {record(1, "a", "Total"), record(2, "b", "Total"), record(3, "c", "Total")}}});
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"c"}));
  // A later snapshot is the server's word again.
  serverSends(json{{"type", "init"}, {"activeOrders", {record(2, "b", "Total")}}});
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"b"}));
  EXPECT_EQ(receivedUpToNow().size(), 2u);
}

TEST_F(Link, AServeLostWithItsLinkIsSentAgainUntilASnapshotSettlesIt) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  serverSends(update(2, "b", "Total"));
  eval("serveBtn.click()");
  ASSERT_TRUE(waitUntil("until the server has the serve", [&] { return received().size() == 1; }));
  // The link dies before the server has read the notice.
  server_.close_links(false);
  ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
  ASSERT_TRUE(tickUntilLinked(2));
  EXPECT_TRUE(receivedUpToNow().empty()) << "sent again before the server said what it has";

  // The new link's snapshot still lists "a": it stays off the board, and its
  // notice goes out again, once.
  const json both = {{"type", "init"},
                     {"activeOrders", {record(1, "a", "Total"), record(2, "b", "Total")}}};
  serverSends(both);
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"b"}));
  EXPECT_EQ(
      receivedUpToNow(),
      std::vector<std::string>{R"({"type":"serve","orderId":"a","orderHash":"a","elapsed":0})"});

  // A later snapshot without it settles it: no more sends, on this link or
  // the next.
  serverSends(json{{"type", "init"}, {"activeOrders", {record(2, "b", "Total")}}});
  EXPECT_EQ(eval("return [orders.map(o => o.orderId), pendingServes.length]"), json({{"b"}, 0}));
  tick(10000);
  server_.close_links(true);
  ASSERT_TRUE(tickUntilLinked(3));
  serverSends(both);
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"a", "b"}));
  EXPECT_TRUE(receivedUpToNow().empty());
  EXPECT_EQ(server_.links()[1]->received.size(), 1u);
}

TEST_F(Link, OnALinkThatStaysOnlyTheLastHalfMinuteOfServesIsKept) {
  startLinked();
  // Forty serves a minute for 25 minutes of the page's time, on one link.
  eval(R"(for (let i = 0; i < 1000; i++) {
            sendServeNotice({orderId: 'o' + i, elapsed: i});
            __clock.tick(1500);
          })");
  ASSERT_TRUE(waitUntil("until the server has the thousand serves",
                        [&] { return received().size() == 1000u; }));
  EXPECT_EQ(eval("return [pendingServes.length, pendingServes[0].orderId]"), json({20, "o980"}));
  // The host's copy, which a serve hands over whole, is as small.
  EXPECT_EQ(eval("return hostBridge.invoke('station.kept_serves', {}).then(list => list.length)"),
            20);
  EXPECT_EQ(receivedUpToNow().size(), 1000u) << "a serve settled by time went out again";
}

TEST_F(Link, AServeWhoseLinkDiesWithinHalfAMinuteGoesAgainIfTheNextSnapshotListsIt) {
  startLinked();
  serverSends(update(1, "a", "Total"));
  serverSends(update(2, "b", "Total"));
  serverSends(update(3, "c", "Total"));
  eval("serveBtn.click()");
  tick(29000);
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return pendingServes.map(s => s.orderId)"), json({"a", "b"}));
  // The server dies before it is known to have either.
  server_.close_links(false);
  ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
  ASSERT_TRUE(tickUntilLinked(2));
  serverSends(json{{"type", "init"},
                   {"activeOrders",
                    {record(1, "a", "Total"), record(2, "b", "Total"), record(3, "c", "Total")}}});
  EXPECT_EQ(receivedUpToNow().size(), 2u);
  EXPECT_EQ(eval("return orders.map(o => o.orderId)"), json({"c"}));
  // Half a minute on the new link settles both: the next serve is all that is kept.
  tick(30000);
  eval("serveBtn.click()");
  EXPECT_EQ(eval("return pendingServes.map(s => s.orderId)"), json({"c"}));
  EXPECT_EQ(receivedUpToNow().size(), 3u);
}

TEST_F(Link, KeepsAtMostTenThousandUnsentNoticesAndSaysWhenOneGoes) {
  startLinked();
  server_.close_links(false);
  ASSERT_TRUE(waitForPage("socket.readyState === WebSocket.CLOSED"));
  eval(R"(for (let i = 0; i < 10002; i++)
            sendServeNotice({orderId: 'o' + i, elapsed: i});)");
  EXPECT_EQ(eval("return [pendingServes.length, pendingServes[0].orderId]"), json({10000, "o2"}));
  const std::vector<std::string> errors = consoleErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("\"orderId\":\"o0\""), std::string::npos) << errors[0];
}

TEST_F(Link, RandomAndMutatedMessagesLeaveAWorkingBoard) {
  startLinked();
  std::mt19937 random(20261216);
  const json samples[] = {
      update(1, "a", "Total"),
      json{{"type", "init"}, {"activeOrders", {record(1, "a", "Total")}}, {"currentHour", 3}},
      update(2, "b"),
  };
  const json odd_values[] = {nullptr,
                             true,
                             0,
                             -1,
                             1e300,
                             "",
                             "Void",
                             "Paid",
                             json::array(),
                             json::object(),
                             json{{"modifiers", 5}},
                             json::array({nullptr, 1})};
  const auto any = [&](const auto& list) { return list[random() % std::size(list)]; };
  std::string batch;
  for (int i = 0; i < 2000; ++i) {
    json message = any(samples);
    // Replace or remove members, at the top and inside the items.
    for (int change = random() % 4; change > 0; --change) {
      const std::string keys[] = {
          "type",         "orderId",      "orderHash",           "items",          "orderStatus",
          "activeOrders", "servedOrders", "servedTimesThisHour", "hourlyAverages", "currentHour"};
      const std::string key = any(keys);
      if (random() % 3 == 0)
        message.erase(key);
      else
        message[key] = any(odd_values);
    }
    if (message.contains("activeOrders") && message["activeOrders"].is_array() &&
        !message["activeOrders"].empty() && message["activeOrders"][0].is_object())
      message["activeOrders"][0]
             [any(std::array<std::string, 4>{"items", "elapsed", "runningSince", "status"})] =
                 any(odd_values);
    std::string text = message.dump();
    if (random() % 10 == 0) text = text.substr(0, random() % (text.size() + 1));
    server_.send(text);
    if (i % 100 == 99) {
      eval("serveBtn.click(); nextBtn.click(); recallBtn.click();");
      tick(1000);
    }
  }
  ASSERT_TRUE(waitForPage("__observed.messagesHandled >= 2000"));
  EXPECT_EQ(uncaughtErrors(), json::array());
  serverSends(
      json{{"type", "init"}, {"activeOrders", {record(1, "a", "Total"), record(2, "b", "Void")}}});
  EXPECT_EQ(eval("return [...document.querySelectorAll('.order-card')].map(c => c.className)"),
            json({"order-card completed", "order-card void"}));
}

}  // namespace
}  // namespace kettlebay::testing
