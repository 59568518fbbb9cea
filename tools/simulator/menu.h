// Random orders from a small built-in menu, repeatable for a given seed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "station.h"

namespace simulator {

class Menu {
 public:
  explicit Menu(uint32_t seed) : random_(seed), terms_random_(seed + 1) {}

  // An item map of one to four items, each with one to three units whose
  // modifiers are drawn from the item's own list; about one order in eight
  // is a party's, of six to eight items with up to four units each.
  nlohmann::ordered_json items();
  // `items` as the guest changes the order while it is made: a dish added,
  // the count of one changed, and, of an order of two or more dishes, one
  // cut; each of the three is drawn on its own, and at least one happens.
  nlohmann::ordered_json changed(const nlohmann::ordered_json& items);
  // Twelve hex digits: the identity of a new order.
  std::string hash();
  // A new order's kind (dine in, takeout or delivery) and, one in fifteen,
  // a rush: drawn apart from the items, so that a seed gives the items it
  // always gave.
  OrderTerms terms();

  bool chance(double probability);
  int between(int low, int high);  // inclusive

 private:
  std::mt19937 random_;
  std::mt19937 terms_random_;
};

}  // namespace simulator
