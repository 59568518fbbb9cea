// The full view of one order over the board: every line of a big order
// readable, opened by key or by a tap on a card's "+N more", worked with
// Serve, Next and Escape, and paged when even the whole board is too small.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `party`: what a party's order has, one or two modifiers on all its lines
// but every fifth, and a timer running from now. `lineTexts()` reads the lines and
// modifiers visible in the full view's columns.
constexpr const char* kHelpers = R"(
  const party = {line: i => (i % 5 === 4 ? [] : i % 2 ? ['no onion', 'extra sauce'] : ['well done']), running: true};
  const view = () => document.querySelector('#fullOrder .order-card');
  const columns = () => view().querySelector('.order-content').getBoundingClientRect();
  const lineTexts = () => [...view().querySelectorAll('.order-item-line, .modifiers li')]
      .filter(element => visible(element, columns())).map(element => element.textContent);
)";

class FullView : public LinkedPage {
 protected:
  FullView() { useHelpers(kHelpers); }

  // A snapshot of `records` (JavaScript expressions using the helpers).
  void snapshot(const std::string& records) {
    LinkedPage::snapshot(run("return [" + records + "]"));
  }

  // Every line and modifier of `lines` items of order `num`, as the view
  // writes them.
  static json allLines(int num, int lines) {
    json texts = json::array();
    for (int i = 0; i < lines; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "1 Dish %d-%03d", num, i);
      texts.push_back(name);
      if (i % 5 == 4) continue;
      if (i % 2) {
        texts.push_back("no onion");
        texts.push_back("extra sauce");
      } else {
        texts.push_back("well done");
      }
    }
    return texts;
  }
};

TEST_F(FullView, ShowsEveryLineOfABigOrderWithItsHeaderFooterAndTheControls) {
  startLinked();
  snapshot(R"(record({...party, num: 7, hash: 'p', lines: 40, status: 'Total', elapsed: 80000}),
              record({...party, num: 8, hash: 'a', lines: 3}),
              record({...party, num: 9, hash: 'b', lines: 3}),
              record({...party, num: 10, hash: 'c', lines: 3}),
              record({...party, num: 11, hash: 'd', lines: 3}))");
  // On the board the party order is cut.
  ASSERT_EQ(run("await frame(); return document.querySelectorAll('.more-lines').length"), 1);

  run("press('*'); await frame();");
  EXPECT_EQ(run("return lineTexts()"), allLines(7, 40));
  EXPECT_EQ(run(R"(const v = view(), header = v.querySelector('.order-header'),
                          footer = v.querySelector('.order-footer');
                   return [visible(header), header.lastChild.textContent, visible(footer),
                           footer.firstChild.textContent, footer.lastChild.textContent,
                           v.querySelector('.full-order-page').textContent,
                           v.querySelectorAll('.more-lines, .cut-line').length,
                           v.classList.contains('completed')])"),
            json({true, "7", true, "Total", "80", "", 0, true}));
  // The controls around it stay in view and working.
  EXPECT_EQ(run(R"(return [...document.querySelectorAll('#buttons button'),
                           statusLight, avgTimes, clock, pendingBox].map(e => visible(e)))"),
            json({true, true, true, true, true, true, true}));

  // Its seconds tick, and it turns red when late, as on its card.
  tick(11000);
  EXPECT_EQ(run(R"(const footer = view().querySelector('.order-footer');
                   return [footer.lastChild.textContent, getComputedStyle(footer).backgroundColor])"),
            json({"91", "rgb(255, 0, 0)"}));

  // Closed, the board is back as it was.
  run("press('*'); await frame();");
  EXPECT_EQ(run(R"(return [document.getElementById('fullOrder').style.display,
                           getComputedStyle(ordersContainer).display,
                           ordersContainer.children.length])"),
            json({"none", "grid", 4}));
}

TEST_F(FullView, ServeFromTheViewServesItsOrderOnceOrIsRefusedAndEscapeCloses) {
  startLinked();
  snapshot(
      "record({...party, num: 1, hash: 'p1', lines: 30}), "
      "record({...party, num: 2, hash: 'p2', lines: 30, status: 'Paid'})");
  // An order in progress: Serve is refused, the view stays open.
  run("press('*'); await frame();");
  run("serveBtn.click(); await frame();");
  EXPECT_EQ(run("return [orders.length, fullView && fullView.orderId, "
                "view().classList.contains('flash-border')]"),
            json({2, "p1", true}));
  EXPECT_EQ(soundsPlayed().size(), 1u);
  run("press('Escape'); await frame();");
  EXPECT_EQ(run("return fullView"), nullptr);

  // The paid one: served once, and the view closes.
  run("press('ArrowRight'); press('*'); await frame();");
  EXPECT_EQ(run("return view().querySelector('.order-header').lastChild.textContent"), "2");
  run("serveBtn.click(); await frame();");
  EXPECT_EQ(run("return [orders.map(o => o.orderId), fullView, "
                "document.getElementById('fullOrder').style.display]"),
            json({{"p1"}, nullptr, "none"}));
  ASSERT_EQ(receivedUpToNow().size(), 1u);
  EXPECT_EQ(json::parse(received()[0])["orderId"], "p2");
}

TEST_F(FullView, FollowsTheSelectionAndItsOrdersChanges) {
  startLinked();
  snapshot(
      "record({...party, num: 1, hash: 'p1', lines: 4, status: 'Total'}), "
      "record({...party, num: 2, hash: 'p2', lines: 6}), "
      "record({...party, num: 3, hash: 'p3', lines: 2, status: 'Paid'})");
  run("press('*'); press('ArrowRight'); await frame();");
  EXPECT_EQ(run("return lineTexts()"), allLines(2, 6));
  run("press('3'); await frame();");
  EXPECT_EQ(run("return lineTexts()"), allLines(3, 2));
  run("press('ArrowLeft'); await frame();");
  EXPECT_EQ(run("return lineTexts()"), allLines(2, 6));

  // An update that lengthens the order redraws the view with every line.
  json items = run("return record({...party, num: 2, hash: 'p2', lines: 25}).items");
  serverSends(json{{"type", "order"}, {"orderId", 2}, {"orderHash", "p2"}, {"items", items}});
  run("await frame();");
  EXPECT_EQ(run("return lineTexts()"), allLines(2, 25));
  // A snapshot keeps the view on its order, wherever the order now stands...
  snapshot(
      "record({...party, num: 9, hash: 'p0', lines: 1, status: 'Total'}), "
      "record({...party, num: 2, hash: 'p2', lines: 25}), "
      "record({...party, num: 3, hash: 'p3', lines: 2, status: 'Paid'})");
  run("await frame();");
  EXPECT_EQ(run("return [selectedIndex, lineTexts().length]"), json({1, allLines(2, 25).size()}));
  // ...and closes it once the order has left the board.
  snapshot(
      "record({...party, num: 9, hash: 'p0', lines: 1, status: 'Total'}), "
      "record({...party, num: 3, hash: 'p3', lines: 2, status: 'Paid'})");
  EXPECT_EQ(run("return [fullView, document.getElementById('fullOrder').style.display, "
                "ordersContainer.children.length]"),
            json({nullptr, "none", 2}));
}

TEST_F(FullView, TapsSelectAndOpenButNeverServe) {
  startLinked();
  snapshot(
      "record({...party, num: 1, hash: 'p1', lines: 2, status: 'Total'}), "
      "record({...party, num: 2, hash: 'p2', lines: 40, status: 'Total'}), "
      "record({...party, num: 3, hash: 'p3', lines: 2, status: 'Paid'})");
  run("await frame();");
  // A tap on a card selects its order; a tap anywhere on it never serves.
  run("tap(ordersContainer.children[2].querySelector('.order-header')); await frame();");
  EXPECT_EQ(run("return [selectedIndex, fullView]"), json({2, nullptr}));
  run("tap(ordersContainer.children[0].querySelector('.order-item-line')); await frame();");
  EXPECT_EQ(run("return selectedIndex"), 0);
  // A tap on the marker opens the full view of that card's order.
  run("tap(ordersContainer.children[1].querySelector('.more-lines')); await frame();");
  EXPECT_EQ(run("return [selectedIndex, fullView.orderId, lineTexts()]"),
            json({1, "p2", allLines(2, 40)}));
  // A tap on a line of the view marks it done; one on its footer does
  // nothing; neither serves nor closes the view.
  run("tap(view().querySelector('.order-item-line')); tap(view().querySelector('.order-footer'));"
      "await frame();");
  EXPECT_EQ(run("return [orders.length, fullView.orderId, "
                "[...view().querySelectorAll('.order-item-line.done')].map(l => l.textContent)]"),
            json({3, "p2", {allLines(2, 40)[0]}}));
  EXPECT_TRUE(receivedUpToNow().empty());
}

// In each look: the clear one's larger lines take more pages.
class FullViewLooks : public FullView, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullViewLooks, AnOrderLargerThanTheBoardPagesAndCloses) {
  startLinked(kLocalNoon, std::string(R"("Look": ")") + GetParam() + "\"");
  snapshot("record({...party, num: 5, hash: 'p', lines: 400, status: 'Total'})");
  run("press('*'); await frame(); await frame();");
  const json first =
      run("return [view().querySelector('.full-order-page').textContent, "
          "lineTexts()]");
  const std::string label = first[0].get<std::string>();
  ASSERT_EQ(label.rfind("page 1 of ", 0), 0u) << label;
  const int pages = std::stoi(label.substr(10));
  ASSERT_GE(pages, 2);
  int items = 0;
  for (const json& text : first[1]) items += text.get<std::string>().rfind("1 Dish", 0) == 0;
  std::printf("the full view holds %zu lines and modifiers, %d items, on a page in the %s look\n",
              first[1].size(), items, GetParam());

  // Page after page, each line shown once, in order, then closed.
  json seen = first[1];
  for (int page = 2; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const json next =
        run("press('*'); await frame(); return ["
            "view().querySelector('.full-order-page').textContent, lineTexts()]");
    EXPECT_EQ(next[0], "page " + std::to_string(page) + " of " + std::to_string(pages));
    for (const json& text : next[1]) seen.push_back(text);
  }
  const json all = allLines(5, 400);
  EXPECT_EQ(seen.size(), all.size());
  for (size_t i = 0; i < std::min(seen.size(), all.size()); ++i)
    if (seen[i] != all[i]) {
      ADD_FAILURE() << "at " << i << ": " << seen[i] << " instead of " << all[i];
      break;
    }
  run("press('*'); await frame();");
  EXPECT_EQ(run("return fullView"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, FullViewLooks, ::testing::Values("classic", "clear"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kettlebay::testing
