// The built display against the built production-server simulator, as a
// kitchen runs them: orders arrive, a real click serves one, and the display
// comes back by itself when the server restarts.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "eventually.h"
#include "kitchen.h"
#include "printed_lines.h"
#include "test_paths.h"

namespace kettlebay::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(Kitchen, AClickOnServeTakesTheOrderOffAndTellsTheServer) {
  const auto started = std::chrono::steady_clock::now();
  start_simulator(order_line(0, 101, "feed01", "Total"));
  start_display();
  ASSERT_TRUE(
      screen_shows("a board with cards, online",
                   [](cairo_surface_t* s) { return online(s) && white_in(s, kFirstCard) > 500; }))
      << "no card appeared\n"
      << simulator_->output();

  click_serve(x11_, window_, shot_.get());

  ASSERT_TRUE(eventually("until the simulator has taken the serve", [&] {
    return simulator_->output().find(printed::serve_taken("feed01")) != std::string::npos;
  }));
  std::smatch match;
  const std::string log = simulator_->output();
  ASSERT_TRUE(std::regex_search(log, match, std::regex(R"(serve \[feed01\] after (\d+) ms)")));
  EXPECT_GT(std::stol(match[1]), 0);
  // The order came after the simulator started.
  EXPECT_LE(std::stol(match[1]), std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  EXPECT_TRUE(screen_shows("the card off the board",
                           [](cairo_surface_t* s) { return white_in(s, kFirstCard) == 0; }));
}

TEST_F(Kitchen, TheDisplayComesBackOnlineWhenTheServerRestarts) {
  start_simulator(order_line(0, 201, "aa01", "Total"));
  start_display();
  ASSERT_TRUE(screen_shows("a board with cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500;
  }));
  EXPECT_EQ(white_in(shot_.get(), kSecondCard), 0);

  simulator_->signal(SIGTERM);
  EXPECT_EQ(simulator_->wait_exit(patience_ms()), std::optional<int>(0));
  ASSERT_TRUE(screen_shows("the link down", offline));

  // A server with another state: two orders.
  start_simulator(order_line(0, 301, "bb01", "Total") + order_line(0, 302, "bb02", "Paid"));
  // Back within the link's longest delay between tries.
  ASSERT_TRUE(screen_shows(
      "the new server's two orders, online",
      [](cairo_surface_t* s) {
        return online(s) && white_in(s, kFirstCard) > 500 && white_in(s, kSecondCard) > 500;
      },
      WaitOptions{}.takes(30000)));
}

TEST_F(Kitchen, ServesMadeWhileTheServerIsGoneReachItsSuccessorOnce) {
  // The server dies in the middle of sending a large frame.
  const std::string big(5 * 1024 * 1024, 'z');
  start_simulator(order_line(0, 1, "h1", "Total") + order_line(0, 2, "h2", "Total") +
                  order_line(0, 3, "h3", "Total") + R"({"at": 2500, "raw": ")" + big + "\"}\n");
  start_display();
  ASSERT_TRUE(screen_shows("two cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  ASSERT_TRUE(eventually("until the simulator starts its large frame", [&] {
    return simulator_->output().find("raw frame") != std::string::npos;
  }));
  // Two serves while nothing listens.
  serve_two_with_the_server_gone();

  // Connections are refused for a while, then a server with another state
  // comes: the three orders and a fourth. It sends its snapshot before it
  // reads the display's notices.
  ASSERT_TRUE(eventually("until the display's link is refused", [&] {
    return display_->output().find(": cannot connect") != std::string::npos;
  }));
  start_simulator(order_line(0, 1, "h1", "Total") + order_line(0, 2, "h2", "Total") +
                  order_line(0, 3, "h3", "Total") + order_line(0, 4, "h4", "Total") +
                  R"({"at": 12000, "close": true})" + "\n");
  ASSERT_TRUE(eventually(
      "until the new server has taken both serves",
      [&] {
        const std::string log = simulator_->output();
        return count_of(log, printed::serve_taken("h1")) +
                   count_of(log, printed::serve_taken("h2")) ==
               2;
      },
      WaitOptions{}.takes(30000)));
  // h3 and h4 on the board; h1 and h2 do not come back.
  ASSERT_TRUE(screen_shows("h3 and h4 alone, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kFirstCard) > 500 && white_in(s, kSecondCard) > 500 &&
           count_pixels(s, kWhite, 20, 420, 480, 440) == 0;
  }));

  // The server closes the link properly; the display comes back to it.
  ASSERT_TRUE(eventually(
      "until the display has linked to the server again",
      [&] { return count_of(simulator_->output(), "+ station 1: display connected") == 2; },
      WaitOptions{}.takes(12000)));
  ASSERT_TRUE(screen_shows("h3 and h4, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  EXPECT_EQ(count_of(simulator_->output(), printed::serve("h3")), 0) << simulator_->output();
  // h3 served now: its notice comes after a second one of h1 or h2 would.
  click_serve(x11_, window_, shot_.get());
  ASSERT_TRUE(eventually("until the simulator has taken h3's serve", [&] {
    return count_of(simulator_->output(), printed::serve_taken("h3")) == 1;
  }));
  const std::string log = simulator_->output();
  EXPECT_EQ(count_of(log, printed::serve("h1")), 1) << log;
  EXPECT_EQ(count_of(log, printed::serve("h2")), 1) << log;
  EXPECT_EQ(count_of(log, printed::serve("h3")), 1) << log;
}

TEST_F(Kitchen, AServeTheDyingServerNeverReadReachesItsSuccessor) {
  const std::string orders = order_line(0, 1, "u1", "Total") + order_line(0, 2, "u2", "Total");
  start_simulator(orders + R"({"at": 6000, "unread": true})" + "\n");
  start_display();
  ASSERT_TRUE(screen_shows("two cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  serve_one_left_unread();
  simulator_->signal(SIGKILL);
  simulator_->wait_exit(patience_ms());

  // Its successor still holds both orders: u1 stays off the board, and the
  // serve reaches it, once.
  start_simulator(orders);
  expect_served_once({"u1"}, {"u2"});
}

TEST_F(Kitchen, ReturnAndSpaceServeOneOrderEachAlsoWithTheServeButtonFocused) {
  std::string scenario;
  for (int n = 1; n <= 5; ++n) scenario += order_line(0, n, "k" + std::to_string(n), "Total");
  start_simulator(scenario);
  start_display();
  ASSERT_TRUE(screen_shows("two cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  const auto serves = [&] { return count_of(simulator_->output(), printed::kServeTaken); };
  // Each step serves exactly one order, the first on the board, k<count>:
  // a second serve of a step would reach the simulator before the next
  // step's, on the one link.
  const auto expect_serves = [&](int count, const char* step) {
    EXPECT_TRUE(eventually(std::string("until the simulator has taken the serve of ") + step, [&] {
      return count_of(simulator_->output(), printed::serve_taken("k" + std::to_string(count))) == 1;
    }));
    EXPECT_EQ(serves(), count) << step << "\n" << simulator_->output();
  };

  x11_.press_chord(window_, {"Return"});  // nothing focused yet
  expect_serves(1, "Return");
  shot_.reset(x11_.capture(window_));
  click_serve(x11_, window_, shot_.get());  // the Serve button now has the focus
  expect_serves(2, "click");
  x11_.press_chord(window_, {"Return"});
  expect_serves(3, "Return on the focused button");
  x11_.press_chord(window_, {"space"});
  expect_serves(4, "Space on the focused button");
  // The last order served by a click: after a second serve of the Space's.
  click_serve(x11_, window_, shot_.get());
  expect_serves(5, "the last click");
  const std::string log = simulator_->output();
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(count_of(log, printed::serve("k" + std::to_string(n))), 1);
}

TEST_F(Kitchen, ShowsABusyBoard) {
  // The simulator's own traffic, repeatable by its seed: within a minute the
  // board holds four cards, party orders among them cut with their marker,
  // and more orders pending; the first order selected, in the first card
  // (no rush put ahead of it).
  write_config(server_host_, R"("RushFirst": false)");
  start_simulator_with({"--rate", "10", "--seed", "5"});
  start_display();
  ASSERT_TRUE(screen_shows(
      "a busy board: a completed card, party orders cut, orders pending",
      [](cairo_surface_t* s) {
        return online(s) && count_pixels(s, kPendingYellow, 800, 670, 1024, 738) > 200 &&
               count_pixels(s, kPendingYellow, 0, 0, 1000, 670) > 4000 &&
               count_pixels(s, kLimeGreen, 0, 0, 500, 300) > 500;
      },
      WaitOptions{}.takes(60000)));
  fs::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/board.png");
}

// Whether a view in the board's place (the full view, the all-day counts)
// covers it: its white runs across the gap between the two columns of cards.
bool board_covered(cairo_surface_t* shot) {
  return count_pixels(shot, kWhite, 493, 80, 498, 600) > 1500;
}

TEST_F(Kitchen, TheSlashKeyOpensAndClosesTheAllDayCounts) {
  start_simulator(order_line(0, 1, "s1", "Total") + order_line(0, 2, "s2", "Total"));
  start_display();
  ASSERT_TRUE(screen_shows("two cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  // The counts' white panel takes the board's place, over the gap between
  // the columns of cards; the keypad's divide key opens and closes it.
  ASSERT_FALSE(board_covered(shot_.get()));
  x11_.press_chord(window_, {"KP_Divide"});
  EXPECT_TRUE(screen_shows("a view over the board", board_covered));
  x11_.press_chord(window_, {"slash"});
  EXPECT_TRUE(
      screen_shows("the board uncovered", [](cairo_surface_t* s) { return !board_covered(s); }));
}

TEST_F(Kitchen, APartyOrderOpensWholeByATapOnItsMarkerAndByTheStarKey) {
  start_simulator_with({"--rate", "10", "--seed", "5"});
  start_display();
  // A party order cut on its card, its yellow "+N more" on the board.
  ASSERT_TRUE(screen_shows(
      "a party order cut with its marker",
      [](cairo_surface_t* s) {
        return online(s) && count_pixels(s, kPendingYellow, 0, 0, 1000, 660) > 1000;
      },
      WaitOptions{}.takes(60000)));
  int marker_x = -1, marker_y = -1;
  for (int y = 0; y < 660 && marker_y < 0; y += 2)
    for (int x = 0; x < 1000 && marker_y < 0; x += 2)
      if (pixel_at(shot_.get(), x, y) == kPendingYellow &&
          pixel_at(shot_.get(), x + 20, y) == kPendingYellow) {
        marker_x = x + 10;
        marker_y = y + 4;
      }
  ASSERT_FALSE(board_covered(shot_.get()));

  // A tap on the marker opens the full view of that order; no tap serves.
  x11_.click(window_, marker_x, marker_y);
  EXPECT_TRUE(screen_shows("a view over the board", board_covered));
  // The star key of the keypad closes it, and opens it again.
  x11_.press_chord(window_, {"KP_Multiply"});
  EXPECT_TRUE(
      screen_shows("the board uncovered", [](cairo_surface_t* s) { return !board_covered(s); }));
  x11_.press_chord(window_, {"KP_Multiply"});
  EXPECT_TRUE(screen_shows("a view over the board", board_covered));
  fs::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/full-order.png");
  x11_.press_chord(window_, {"Escape"});
  EXPECT_TRUE(
      screen_shows("the board uncovered", [](cairo_surface_t* s) { return !board_covered(s); }));
  EXPECT_EQ(count_of(simulator_->output(), printed::kServeTaken), 0) << simulator_->output();
}

// The marks' own colours: an added line, a changed count, a removed line.
constexpr Pixel kAddedGreen{213, 245, 213}, kChangedAmber{255, 234, 160},
    kRemovedRose{251, 218, 218};

int marked_pixels(cairo_surface_t* shot, Pixel colour) {
  return count_pixels(shot, colour, 0, 0, 500, 400);
}

TEST_F(Kitchen, AChangedOrderShowsItsMarksUntilTheCookMovesOn) {
  write_config(server_host_, R"("MarkChanges": true)");
  // Order 1 is on the board when the guest changes it: a burger added, the
  // fries doubled, the soup cut.
  start_simulator(
      R"({"at": 0, "order": {"number": 1, "hash": "m1", "items": {"Fries": [{}], "Tomato Soup": [{}], "Milkshake": [{"modifiers": ["vanilla"]}]}}})"
      "\n" +
      order_line(0, 2, "m2", "Total") +
      R"({"at": 12000, "order": {"number": 1, "hash": "m1", "items": {"Fries": [{}, {}], "Milkshake": [{"modifiers": ["vanilla"]}], "Classic Burger": [{"modifiers": ["no onion"]}]}}})"
      "\n");
  start_display();
  ASSERT_TRUE(screen_shows("two cards, online", [](cairo_surface_t* s) {
    return online(s) && white_in(s, kSecondCard) > 500;
  }));
  EXPECT_EQ(marked_pixels(shot_.get(), kAddedGreen) + marked_pixels(shot_.get(), kChangedAmber) +
                marked_pixels(shot_.get(), kRemovedRose),
            0);
  // The order changes 12 s into the scenario.
  EXPECT_TRUE(screen_shows(
      "the changed order's marks",
      [](cairo_surface_t* s) {
        return marked_pixels(s, kAddedGreen) > 1000 && marked_pixels(s, kChangedAmber) > 1000 &&
               marked_pixels(s, kRemovedRose) > 1000;
      },
      WaitOptions{}.takes(12000)));
  fs::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/changed-lines.png");
  // The selection moves off the ticket: the cook has had it, the marks go.
  x11_.press_chord(window_, {"Right"});
  EXPECT_TRUE(screen_shows("the marks gone", [](cairo_surface_t* s) {
    return marked_pixels(s, kAddedGreen) + marked_pixels(s, kChangedAmber) +
                   marked_pixels(s, kRemovedRose) ==
               0 &&
           white_in(s, kFirstCard) > 500;
  }));
}

constexpr Pixel kFlagYellow{255, 230, 0};

// The rules of the installed station, read from the configuration it ships.
std::string packaged_highlight_rules() {
  std::ifstream file(KETTLEBAY_HOST_DIR "/../packaging/config.json");
  const nlohmann::json config = nlohmann::json::parse(file);
  return "\"Highlight\": " + config.at("Highlight").dump();
}

TEST_F(Kitchen, AnAllergyNoteStandsOutOnItsTicketAndItsBannerFlashesUntilTheCookMovesOn) {
  write_config(server_host_, packaged_highlight_rules());
  start_simulator(
      R"({"at": 0, "order": {"number": 1, "hash": "f1", "items": {"Chicken Satay": [{"modifiers": ["ALLERGY: peanuts", "extra sauce"]}], "Fries": [{"modifiers": ["large"]}], "Lemonade": [{}]}}})"
      "\n" +
      order_line(0, 2, "f2", "Total"));
  start_display();
  // The note and its label in yellow and black; the banner in the header
  // flashes, yellow, then black.
  const auto note = [](cairo_surface_t* s) {
    return count_pixels(s, kFlagYellow, 20, 40, 480, 200);
  };
  const auto banner = [](cairo_surface_t* s) {
    return count_pixels(s, kFlagYellow, 20, 0, 480, 40);
  };
  ASSERT_TRUE(screen_shows("the flagged note and its banner", [&](cairo_surface_t* s) {
    return online(s) && note(s) > 1500 && banner(s) > 600;
  }));
  fs::create_directories(KETTLEBAY_SCREENSHOT_DIR);
  cairo_surface_write_to_png(shot_.get(), KETTLEBAY_SCREENSHOT_DIR "/flagged.png");
  EXPECT_EQ(count_pixels(shot_.get(), kFlagYellow, 510, 0, 970, 200), 0)
      << "the plain order is flagged";
  EXPECT_TRUE(screen_shows("the unseen banner flashing off",
                           [&](cairo_surface_t* s) { return note(s) > 1500 && banner(s) < 400; }));
  // The selection moves off the ticket: the cook has had it; the banner
  // stays, no longer flashing.
  x11_.press_chord(window_, {"Right"});
  ASSERT_TRUE(screen_shows("the banner", [&](cairo_surface_t* s) { return banner(s) > 600; }));
  // Watched for longer than a flash: how long is the test's subject.
  const auto seen = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(1500)) {
    shot_.reset(x11_.capture(window_));
    EXPECT_GT(banner(shot_.get()), 600) << "the banner of a ticket the cook has had still flashes";
  }
}

}  // namespace
}  // namespace kettlebay::testing
