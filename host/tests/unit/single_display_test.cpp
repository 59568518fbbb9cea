// One display per screen, whatever the spelling of the screen's name.
#include "single_display.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace kettlebay {
namespace {

// Compares the names that screen_claim_name gives to different spellings of X and Wayland
// displays, then checks through claim_screen that a screen already claimed is refused under its
// other spellings. The flag in a Screen marks a Wayland display; without it the name is read as an
// X display.
TEST(SingleDisplay, EverySpellingOfOneScreenNamesOneClaim) {
  struct Case {
    Screen screen;
    Screen same_as;
    bool same;
  };
  // A bare Wayland name stands for a socket in this directory, so the row with /run/user/1000
  // expects a match only where that is the runtime directory.
  const std::string runtime = g_get_user_runtime_dir();
  const Case cases[] = {
      {{":58"}, {":58"}, true},
      {{":58.0"}, {":58"}, true},
      {{":58.1"}, {":58"}, true},
      {{"unix:58"}, {":58"}, true},
      {{"unix:58.0"}, {":58"}, true},
      {{"localhost:58"}, {":58"}, true},
      {{"unix/unix:58"}, {":58"}, true},
      {{"tcp/localhost:58.0"}, {":58"}, true},
      {{":5"}, {":58"}, false},
      {{":580"}, {":58"}, false},
      {{"kitchen:58"}, {":58"}, false},
      {{"wayland-0", true}, {runtime + "/wayland-0", true}, true},
      {{"wayland-0", true}, {"wayland-1", true}, false},
      {{"wayland-0", true}, {"/run/user/1000/wayland-0", true}, runtime == "/run/user/1000"},
      {{"wayland-0", true}, {":0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.name + " against " + c.same_as.name);
    EXPECT_EQ(screen_claim_name(c.screen) == screen_claim_name(c.same_as), c.same)
        << screen_claim_name(c.screen) << " / " << screen_claim_name(c.same_as);
  }
}

TEST(SingleDisplay, ASecondClaimOnTheSameScreenIsRefused) {
  // A display number no test display uses: the claim lasts as long as this process.
  ASSERT_TRUE(claim_screen({":9158"}));
  // The claim counts even against the process that holds it, which lets one test see the refusal.
  EXPECT_FALSE(claim_screen({"unix:9158.0"}));
  EXPECT_FALSE(claim_screen({"localhost:9158"}));
  EXPECT_TRUE(claim_screen({":9159"}));
}

TEST(SingleDisplay, SaysWhichKindOfDisplayItIs) {
  EXPECT_EQ(describe_screen({":58"}), "the X display :58");
  EXPECT_EQ(describe_screen({"wl-test", true}), "the Wayland display wl-test");
}

}  // namespace
}  // namespace kettlebay
