// A station set to fill its screen: the page scaled to the screen's height
// (its width in portrait), as many whole cards as the room holds, and the
// board re-fitted in place when the screen changes.
#include <cairo.h>
#include <webkit2/webkit2.h>

#include "page_fixture.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

// `onion`: every other line of an order of `lines` with a modifier;
// `layout()` measures what the screen shows.
constexpr const char* kHelpers = R"(
  const onion = i => (i % 2 ? ['no onion'] : []);
  const layout = () => ({
    window: {left: 0, top: 0, right: innerWidth, bottom: innerHeight},
    cards: [...document.querySelectorAll('#ordersContainer > .order-card')].map(card => ({
      box: rect(card), header: rect(card.children[0]), footer: rect(card.children[2]),
      marker: [...card.querySelectorAll('.more-lines')].map(m => m.textContent)})),
    fixed: ['buttons', 'footer', 'clock', 'pendingBox'].map(id => rect(document.getElementById(id))),
    pending: document.getElementById('pendingCount').textContent,
    selected: document.querySelectorAll('.order-card.selected').length,
  });
)";

struct ScreenCase {
  const char* name;
  int width, height;
  std::optional<double> zoom;
  double scale;
  int columns, rows;  // the board's grid, so its cards
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class ScreenFill : public LoadedPage, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  ScreenFill() { useHelpers(kHelpers); }
};

TEST_P(ScreenFill, ShowsWholeCardsAtTheScreensScale) {
  const ScreenCase& screen = GetParam();
  fillScreen(screen.width, screen.height, screen.zoom);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view()), screen.scale);

  // Sixty orders, long and short, so that every card place is taken and
  // some cards are cut.
  const json shown = run(R"(
    orders = Array.from({length: 60}, (_, i) => record({num: 101 + i, lines: [3, 12, 6, 40][i % 4], line: onion}));
    render(); await frame();
    return layout();
  )");
  const int cards = screen.columns * screen.rows;
  const json& shownCards = shown["cards"];
  ASSERT_EQ(shownCards.size(), size_t(cards));
  EXPECT_EQ(shown["pending"], std::to_string(60 - cards));
  for (size_t i = 0; i < shownCards.size(); ++i) {
    SCOPED_TRACE("card " + std::to_string(i + 1));
    const json& card = shownCards[i];
    EXPECT_TRUE(inside(card["box"], shown["window"])) << card["box"];
    EXPECT_TRUE(inside(card["header"], card["box"]));
    EXPECT_TRUE(inside(card["footer"], card["box"]));
    EXPECT_NE(card["marker"], json({"+0 more"}));
    for (const json& other : shown["fixed"]) EXPECT_TRUE(apart(card["box"], other)) << other;
    for (size_t j = i + 1; j < shownCards.size(); ++j)
      EXPECT_TRUE(apart(card["box"], shownCards[j]["box"])) << "overlaps card " << j + 1;
  }
  // The cards stand in the grid: one row's tops, one column's lefts.
  EXPECT_EQ(shownCards[screen.columns - 1]["box"]["top"], shownCards[0]["box"]["top"]);
  if (screen.rows > 1) {
    EXPECT_EQ(shownCards[screen.columns]["box"]["left"], shownCards[0]["box"]["left"]);
  }
  for (const json& fixed : shown["fixed"]) EXPECT_TRUE(inside(fixed, shown["window"])) << fixed;
  EXPECT_TRUE(apart(shown["fixed"][0], shown["fixed"][1])) << "buttons over the footer line";

  // The last card's own key selects it; the key after it has no card.
  if (cards < 9) {
    const json keys =
        run("press('" + std::to_string(cards) + "'); const last = selectedIndex;" + "press('" +
            std::to_string(cards + 1) + "'); return [last, selectedIndex];");
    EXPECT_EQ(keys, json({cards - 1, cards - 1}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFill,
    ::testing::Values(ScreenCase{"1024x768", 1024, 768, {}, 1.0, 2, 2},
                      ScreenCase{"1920x1080", 1920, 1080, {}, 1.40625, 3, 2},
                      ScreenCase{"1080x1920_portrait", 1080, 1920, {}, 1080.0 / 1024, 2, 5},
                      ScreenCase{"1366x768", 1366, 768, {}, 1.0, 3, 2},
                      ScreenCase{"1280x1024", 1280, 1024, {}, 1024.0 / 768, 2, 2},
                      ScreenCase{"2560x1440", 2560, 1440, {}, 1.875, 3, 2},
                      ScreenCase{"3840x2160", 3840, 2160, {}, 2.8125, 3, 2},
                      ScreenCase{"1920x1080_zoom_2", 1920, 1080, 2.0, 2.0, 2, 1},
                      ScreenCase{"1920x1080_zoom_0_5", 1920, 1080, 0.5, 0.5, 8, 6}),
    [](const auto& info) { return std::string(info.param.name); });

using ScreenChange = ScreenFill;

// What the window shows, pixel for pixel.
std::vector<unsigned char> pixels(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> copy(data, data + cairo_image_surface_get_stride(surface) *
                                                   cairo_image_surface_get_height(surface));
  cairo_surface_destroy(surface);
  return copy;
}

TEST_F(ScreenChange, RefitsInPlaceKeepingOrdersSelectionAndTimers) {
  const std::string board = R"(
    orders = Array.from({length: 12}, (_, i) => record({num: 101 + i, lines: [3, 12, 6, 40][i % 4], line: onion}));
    orders.forEach(o => { o.runningSince = Date.now() - 20000; });
    selectedIndex = 2; render(); await frame();
    // The clock moves on with the test's time; the board is what is compared.
    document.getElementById('clock').style.visibility = 'hidden';
  )";
  run(board);
  const auto fixed = pixels(snapshot());

  // The same board filled on a 1920x1080 screen: six cards, the selection
  // and the seconds as they were, and the seconds still running.
  fillScreen(1920, 1080);
  tick(3000);
  const json wide = run(R"(
    await frame();
    return {cards: document.querySelectorAll('#ordersContainer > .order-card').length,
            selected: [...document.querySelectorAll('#ordersContainer > .order-card')]
                          .findIndex(card => card.classList.contains('selected')),
            seconds: document.querySelector('#ordersContainer .footer-right').textContent,
            orders: orders.length};
  )");
  EXPECT_EQ(wide, json({{"cards", 6}, {"selected", 2}, {"seconds", "23"}, {"orders", 12}}));

  // Back at 1024x768, the screen is the fixed window's again, pixel for
  // pixel, once the cards' seconds read as they did.
  fillScreen(1024, 768);
  run(board);
  EXPECT_TRUE(pixels(snapshot()) == fixed) << "the re-fitted board differs from the fixed window's";
}

TEST_F(ScreenChange, TheFullViewTakesTheWiderScreenForMoreColumns) {
  const std::string columns = R"(
    orders = [record({num: 101, lines: 90, line: onion})]; selectedIndex = 0; render();
    press('*'); await frame();
    const lefts = new Set([...document.querySelectorAll('#fullOrder .full-order-item')]
        .map(item => Math.round(item.getBoundingClientRect().left)));
    return lefts.size;
  )";
  const int narrow = run(columns).get<int>();
  run("press('Escape')");
  fillScreen(1920, 1080);
  const int wide = run(columns).get<int>();
  EXPECT_EQ(narrow, 4);
  EXPECT_GT(wide, narrow);
}

// Short cards on a scaled page show every line, through updates and Next:
// the item area's fractional sizes once read a pixel too tall, and the
// check that followed hid the last line behind "+1 more" with room to spare.
TEST_F(ScreenChange, ShortCardsShowEveryLineAtEveryScale) {
  const struct {
    int width, height;
  } screens[] = {{1920, 1080}, {1366, 768}, {2560, 1440}, {1080, 1920}, {1280, 1024}};
  const std::string cards = R"(
    const cut = () => [...document.querySelectorAll('#ordersContainer .more-lines, #ordersContainer .cut-line')].length;
    orders = [record({num: 101, items: {'Classic Burger': [['no onion']], Fries: [[]]}, status: 'Total'}),
              record({num: 102, items: {'Chicken Wrap': [['spicy']], Milkshake: [['vanilla', 'oat milk']]}, status: 'Total'}),
              record({num: 103, items: {Tea: [[]]}, status: 'Total'}),
              record({num: 104, items: {'Caesar Salad': [['dressing on the side']], 'Tomato Soup': [[], []]}, status: 'Total'}),
              record({num: 105, items: {'Veggie Burger': [['vegan bun'], []], Fries: [['large'], []], 'Onion Rings': [[]]}, status: 'Total'})];
    selectedIndex = 0; render(); await frame(); await frame();
    const drawn = cut();
    press('ArrowRight'); await frame(); await frame();
    const afterNext = cut();
    orders[1].items = {...orders[1].items, Tea: [{}]}; render(); await frame(); await frame();
    return [drawn, afterNext, cut()];
  )";
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    fillScreen(screen.width, screen.height);
    EXPECT_EQ(run(cards), json({0, 0, 0}));
  }
}

}  // namespace
}  // namespace kettlebay::testing
