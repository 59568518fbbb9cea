// The simulator's lasting state of a station: what displays are told, and how
// serve notices change it.
#include "station.h"

#include <gtest/gtest.h>

namespace simulator {
namespace {

using Json = nlohmann::ordered_json;

TEST(Station, AppliesServeNoticesOnceAndKeepsTheFigures) {
  Station station(9);
  const Json items = {{"Fries", Json::array({Json::object()})}};
  station.upsert(101, "a", items, "Total", 1000000, 4000);
  station.upsert(102, "b", items, "Void", 1000000);
  station.upsert(103, "c", items, std::nullopt, 1000000);

  EXPECT_EQ(station.serve("a", 4000, 9), ServeOutcome::kServed);
  EXPECT_EQ(station.serve("a", 9999, 9), ServeOutcome::kAlreadyServed);
  EXPECT_EQ(station.serve("zz", 1, 9), ServeOutcome::kUnknown);
  EXPECT_EQ(station.serve("b", 2000, 9), ServeOutcome::kServed);  // void: counts no time
  // "Paid" for a served order makes no new active order.
  station.upsert(101, "a", items, "Paid", 1000000);

  const Json snapshot = station.snapshot();
  EXPECT_EQ(snapshot["activeOrders"].size(), 1u);
  EXPECT_EQ(snapshot["activeOrders"][0],
            Json::parse(R"({"orderNum": 103, "orderId": "c", "items": {"Fries": [{}]},
                            "elapsed": 0, "runningSince": 1000000, "served": false})"));
  EXPECT_EQ(snapshot["servedOrders"][0],
            Json::parse(R"({"orderNum": 101, "orderId": "a", "items": {"Fries": [{}]},
                            "elapsed": 4000, "runningSince": null, "served": true,
                            "status": "Total"})"));
  EXPECT_EQ(snapshot["servedTimesThisHour"], Json({4000.0}));

  // The first serve in a new hour closes the old hour, its own time included.
  station.upsert(104, "d", items, "Total", 1000000);
  EXPECT_EQ(station.serve("d", 6000, 10), ServeOutcome::kServed);
  EXPECT_EQ(station.snapshot()["hourlyAverages"], Json({5000.0}));
  EXPECT_EQ(station.snapshot()["servedTimesThisHour"], Json::array());
  EXPECT_EQ(station.snapshot()["currentHour"], 10);
}

// An order for later, of a kind, a rush, carries its terms in every update
// and in its record, through a change of its status too.
TEST(Station, AnOrdersTermsGoInEveryUpdateAndItsRecord) {
  Station station(9);
  const Json items = {{"Tea", Json::array({Json::object()})}};
  EXPECT_EQ(
      station.upsert(101, "a", items, std::nullopt, 1000000, 0,
                     {5000000, std::nullopt, "Takeout", "rush"}),
      Json::parse(R"({"type": "order", "orderId": 101, "orderHash": "a", "items": {"Tea": [{}]},
                            "dueAt": 5000000, "orderType": "Takeout", "priority": "rush"})"));
  EXPECT_EQ(station.upsert(101, "a", items, "Paid", 1200000)["dueAt"], 5000000);
  station.upsert(102, "b", items, std::nullopt, 1000000, 0, {9000000, 8000000});
  const Json active = station.snapshot()["activeOrders"];
  EXPECT_EQ(active[0]["dueAt"], 5000000);
  EXPECT_EQ(active[0]["orderType"], "Takeout");
  EXPECT_FALSE(active[0].contains("releaseAt"));
  EXPECT_EQ(active[1]["releaseAt"], 8000000);
  // An order for now carries none.
  EXPECT_FALSE(station.upsert(103, "c", items, std::nullopt, 1000000).contains("dueAt"));
}

}  // namespace
}  // namespace simulator
