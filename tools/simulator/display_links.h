// The simulator's WebSocket side: it listens for displays, knows the station
// of each display whose link is open, and forgets a display when its link ends.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simulator {

class DisplayLinks {
 public:
  struct Handlers {
    // A display of `station` has opened a link; returns the first frame it gets.
    std::function<std::string(const std::string& station)> opened;
    // A text frame from a display of `station`.
    std::function<void(const std::string& station, const std::string& text)> received;
  };

  explicit DisplayLinks(Handlers handlers) : handlers_(std::move(handlers)) {}
  ~DisplayLinks();
  DisplayLinks(const DisplayLinks&) = delete;
  DisplayLinks& operator=(const DisplayLinks&) = delete;

  // Listens on `host`:`port`; says why on standard error when it cannot.
  bool listen(const std::string& host, int port);

  // Sends `text` to every display of `station`; returns how many got it.
  int send(const std::string& station, const std::string& text);

  // Ends every link without a close frame, as a server that dies does.
  void drop_all();

  // Closes every link with a close frame giving `reason`.
  void close_all(const char* reason);

 private:
  struct Display {
    DisplayLinks* links;
    std::string station;
    SoupWebsocketConnection* connection;  // one reference, held while the link is open
  };

  static void on_link(SoupServer*, SoupServerMessage* message, const char*,
                      SoupWebsocketConnection* connection, gpointer self);
  static void on_message(SoupWebsocketConnection*, gint kind, GBytes* bytes, gpointer display);
  static void on_closed(SoupWebsocketConnection* connection, gpointer display);

  // The connections of every display (of `station` when given), each with a
  // reference of its own: a link that ends while they are worked on leaves
  // the list of displays.
  std::vector<SoupWebsocketConnection*> connections(const std::string* station = nullptr) const;

  Handlers handlers_;
  SoupServer* server_ = nullptr;
  std::vector<std::unique_ptr<Display>> displays_;
};

}  // namespace simulator
