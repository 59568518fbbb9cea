// The page as the engine gets it: files from the app origin, the skeleton's
// first look, sounds without a gesture, and links that leave the origin.
#include "page_fixture.h"

namespace kettlebay::testing {
namespace {

using Skeleton = PageTest;

// The page fetches the files itself, so the test sees the status and headers as page script sees
// them. Promise.all keeps the order of `paths`, which lets the answers be compared as one array.
TEST_F(Skeleton, ServesPageFilesWithTheirHeaders) {
  loadPage();
  EXPECT_EQ(eval("return [location.origin, window.isSecureContext]"),
            nlohmann::json({"kettlebay://app", true}));
  // Each entry: path, expected status, Content-Type, Access-Control-Allow-Origin.
  const auto answers = eval(R"(
    const paths = ['/main.js', '/display-state.js', '/styles.css', '/config.json', '/denied.mp3', '/no-such.png'];
    return Promise.all(paths.map(async p => {
      const r = await fetch(p);
      return [p, r.status, r.headers.get('Content-Type'),
              r.headers.get('Access-Control-Allow-Origin')];
    }));
  )");
  // Status alone does not reveal a missing file: /no-such.png is expected with 200 as well, and
  // its text/html type is what sets it apart from an image.
  EXPECT_EQ(answers, nlohmann::json::parse(R"([
    ["/main.js", 200, "text/javascript", "kettlebay://app"],
    ["/display-state.js", 200, "text/javascript", "kettlebay://app"],
    ["/styles.css", 200, "text/css", "kettlebay://app"],
    ["/config.json", 200, "application/json", "kettlebay://app"],
    ["/denied.mp3", 200, "audio/mpeg", "kettlebay://app"],
    ["/no-such.png", 200, "text/html", "kettlebay://app"]
  ])"));
}

TEST_F(Skeleton, ShowsTheEmptyBoardButtonsAndOfflineFooter) {
  loadPage();
  // The footer's line breaks and the indentation after them are markup layout, so they are
  // stripped. A no-break space that does not follow a line break stays and is compared.
  const auto look = eval(R"(
    const style = id => getComputedStyle(document.getElementById(id));
    const box = id => document.getElementById(id).getBoundingClientRect();
    return {
      footer: document.getElementById('footer').textContent.replace(/\n\s*/g, ''),
      status: [style('statusLight').color, style('statusLight').fontWeight],
      pending: style('pendingBox').display,
      recalled: style('recalledOrder').display,
      board: [style('ordersContainer').gridTemplateColumns, document.getElementById('ordersContainer').children.length],
      buttonsMiddle: (box('serveBtn').left + box('recallBtn').right) / 2,
      buttonColour: style('nextBtn').backgroundColor,
      footerBottom: box('footer').bottom,
      page: [document.documentElement.scrollHeight, innerHeight, innerWidth],
    };
  )");
  EXPECT_EQ(look["footer"], "ZAR Side 1\u00a0PRODUCTION IS OFFLINE\u00a00 / 0");
  // Computed styles come back normalised: colours as rgb() and a bold weight as the number 700,
  // however the style sheet writes them.
  EXPECT_EQ(look["status"], nlohmann::json({"rgb(255, 0, 0)", "700"}));
  EXPECT_EQ(look["pending"], "none");
  EXPECT_EQ(look["recalled"], "none");
  // For a grid that is laid out, the computed columns are widths in pixels, so this proves two
  // equal columns as well as no cards.
  EXPECT_EQ(look["board"], nlohmann::json({"480px 480px", 0}));
  // Halfway between the left edge of Serve and the right edge of Recall must be the middle of the
  // 1024 pixel wide page: 1024 / 2 = 512.
  EXPECT_NEAR(look["buttonsMiddle"].get<double>(), 512.0, 1.0);
  EXPECT_EQ(look["buttonColour"], "rgb(128, 128, 128)");
  // The footer line sits at the bottom edge and the page never scrolls.
  EXPECT_NEAR(look["footerBottom"].get<double>(), 768.0, 0.5);
  // scrollHeight is never less than the viewport's height, so being equal to innerHeight means
  // that nothing overflows downwards.
  EXPECT_EQ(look["page"], nlohmann::json({768, 768, 1024}));
}

TEST_F(Skeleton, PlaysASoundWithoutAnyGesture) {
  // Started by a script of its own at load, with no click or key before it.
  addScript(R"(
    window.soundResult = 'pending';
    addEventListener('DOMContentLoaded', async () => {
      try {
        const blob = await (await fetch('/firstitem.mp3')).blob();
        const player = new Audio(URL.createObjectURL(blob));
        player.volume = 0.2;
        player.addEventListener('playing', () => window.soundResult = 'playing');
        player.addEventListener('error', () => window.soundResult = 'error ' + player.error.code);
        await player.play();
      } catch (e) {
        window.soundResult = 'refused ' + e.name;
      }
    });
  )");
  // The script has to be added before this load, because it starts the sound from the load's own
  // DOMContentLoaded.
  loadPage();
  nlohmann::json result;
  // The condition stores each reading in `result`, so the value that ends the wait is the one
  // checked below. An error or a refusal ends it too, and its text then shows in the failure.
  ASSERT_TRUE(waitUntil("until the sound plays or fails",
                        [&] { return (result = eval("return window.soundResult")) != "pending"; }));
  EXPECT_EQ(result, "playing");
}

TEST_F(Skeleton, HandsExternalLinksToTheDesktopAndStaysOnTheAppOrigin) {
  loadPage();
  eval(R"(
    for (const href of ['https://example.org/menu', 'mailto:chef@example.org', 'tel:+4412345']) {
      const link = document.createElement('a');
      link.href = href;
      document.body.append(link);
      link.click();
      link.remove();
    }
  )");
  // The wait accepts more than three links, so that the exact comparison below can report an extra
  // one as well as a wrong order.
  ASSERT_TRUE(waitUntil("until the three links reach the desktop opener",
                        [&] { return openedLinks().size() >= 3; }));
  EXPECT_EQ(openedLinks(), (std::vector<std::string>{"https://example.org/menu",
                                                     "mailto:chef@example.org", "tel:+4412345"}));
  // Each link was refused to the view before it went to the opener.
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "kettlebay://app/index.html");
  // The button's text is read from the live document, which shows that the page's content is still
  // there along with its address.
  EXPECT_EQ(eval("return document.getElementById('serveBtn').textContent"), "Serve");
}

}  // namespace
}  // namespace kettlebay::testing
