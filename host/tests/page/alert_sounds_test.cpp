// What the cook hears: a chime for new orders as the station's "Chime" asks,
// the late sound when an order turns late, at most one of each in any two
// seconds, at the station's volume.
#include "linked_page.h"

namespace kettlebay::testing {
namespace {

using nlohmann::json;

json newOrder(int number, const std::string& status = "Total") {
  return {{"type", "order"},
          {"orderId", number},
          {"orderHash", "h" + std::to_string(number)},
          {"items", {{"Fries", json::array({json::object()})}}},
          {"orderStatus", status}};
}

class AlertSounds : public LinkedPage {
 protected:
  // The files of the sounds started so far, once each has started.
  json files() {
    EXPECT_TRUE(waitUntil(
        "until every sound started plays",
        [&] {
          for (const json& sound : soundsPlayed())
            if (sound["state"] == "started") return false;
          return true;
        },
        WaitOptions{}.explaining([&] { return soundsPlayed().dump(); })));
    json names = json::array();
    for (const json& sound : soundsPlayed()) names.push_back(sound["file"]);
    return names;
  }
};

TEST_F(AlertSounds, EveryNewOrderChimesOnceInTwoSecondsAndASnapshotNever) {
  startLinked(kLocalNoon, R"("Chime": "every", "Volume": 0.5)");
  // A burst of three new orders is one chime; an update of one of them none.
  serverSends(newOrder(1));
  serverSends(newOrder(2));
  tick(1500);
  serverSends(newOrder(3));
  serverSends(newOrder(2, "Paid"));
  EXPECT_EQ(files(), json({"/firstitem.mp3"}));
  // Two seconds after the first chime, the next new order chimes.
  tick(500);
  serverSends(newOrder(4));
  EXPECT_EQ(files(), json({"/firstitem.mp3", "/firstitem.mp3"}));
  EXPECT_NEAR(soundsPlayed()[1]["volume"].get<double>(), 0.5, 1e-6);

  // A snapshot, with new orders in it, does not chime.
  tick(5000);
  snapshot(json::array({eval("return record({num: 7, hash: 'h7', items: {Tea: [[]]}})")}));
  EXPECT_EQ(files().size(), 2u);
  // The refusal keeps its own volume.
  eval("press('Enter')");
  ASSERT_EQ(files().size(), 3u);
  EXPECT_EQ(soundsPlayed()[2]["file"], "/denied.mp3");
  EXPECT_NEAR(soundsPlayed()[2]["volume"].get<double>(), 0.2, 1e-6);
}

TEST_F(AlertSounds, OffChimesForNothing) {
  startLinked(kLocalNoon, R"("Chime": "off")");
  // Once the sounds are decoded, one that plays starts in the task that
  // asked for it.
  ASSERT_TRUE(waitForPage("__observed.soundsDecoded === 3"));
  serverSends(newOrder(1));
  serverSends(newOrder(2));
  EXPECT_EQ(files(), json::array());
}

TEST_F(AlertSounds, AnOrderTurningLateSoundsOnceAndABacklogAtMostOnceInFifteenSeconds) {
  startLinked(kLocalNoon,
              R"("LateSound": true, "LateAfterSeconds": 10, "Chime": "off", "Volume": 0.7)");
  serverSends(newOrder(1));
  tick(5000);
  serverSends(newOrder(2));
  serverSends(newOrder(3));
  tick(4000);
  EXPECT_EQ(files(), json::array());
  // Order 1 turns late at 10 s: its footer red, one late sound.
  tick(1000);
  EXPECT_EQ(
      eval("return "
           "ordersContainer.children[0].querySelector('.order-footer').style.backgroundColor"),
      "red");
  EXPECT_EQ(files(), json({"/late.mp3"}));
  EXPECT_NEAR(soundsPlayed()[0]["volume"].get<double>(), 0.7, 1e-6);
  // Orders 2 and 3 turn late together 5 s after that sound, and order 4
  // 10 s after it: the backlog is still the one the cook was told of.
  serverSends(newOrder(4));
  tick(5000);
  tick(9000);
  EXPECT_EQ(files().size(), 1u);
  // Order 5 turns late 24 s after the first sound: a sound again; and none
  // again for any of the five.
  serverSends(newOrder(5));
  tick(10000);
  EXPECT_EQ(files(), json({"/late.mp3", "/late.mp3"}));
  tick(30000);
  EXPECT_EQ(files().size(), 2u);
}

// Sounds play through one context, which runs from the start, and after a
// sound, a key or a tap, for ten seconds, then rests; each of them wakes it.
TEST_F(AlertSounds, TheAudioRestsAfterTenQuietSecondsAndASoundAKeyOrATapWakesIt) {
  startLinked(kLocalNoon, R"("Chime": "every")");
  const std::string state = "return __observed.audioContexts.map(c => c.state)";
  const auto runsTenSecondsThenRests = [&](const std::string& after) {
    SCOPED_TRACE(after);
    ASSERT_TRUE(waitForPage("__observed.audioContexts[0].state === 'running'")) << eval(state);
    tick(9000);
    EXPECT_EQ(eval(state), json({"running"}));
    tick(2000);
    EXPECT_TRUE(waitForPage("__observed.audioContexts[0].state === 'suspended'")) << eval(state);
  };
  runsTenSecondsThenRests("the start");
  eval("press('ArrowRight')");
  runsTenSecondsThenRests("a key");
  eval("document.body.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true}))");
  runsTenSecondsThenRests("a tap");
  serverSends(newOrder(1));
  EXPECT_EQ(files(), json({"/firstitem.mp3"}));
  ASSERT_TRUE(waitForPage("__observed.sounds[0].state === 'ended'"))
      << eval("return __observed.sounds");
  runsTenSecondsThenRests("the chime's end");
  EXPECT_EQ(eval(state).size(), 1u) << "one context for every sound";
}

TEST_F(AlertSounds, WithoutTheSettingsOnlyTheFirstOrderChimesAndLateIsSilent) {
  startLinked(kLocalNoon, R"("LateAfterSeconds": 10)");
  serverSends(newOrder(1));
  serverSends(newOrder(2));
  tick(3000);
  serverSends(newOrder(3));
  tick(20000);
  EXPECT_EQ(files(), json({"/firstitem.mp3"}));
}

}  // namespace
}  // namespace kettlebay::testing
