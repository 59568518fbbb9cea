/*
 * Draws random orders from a fixed table of dishes, as JSON objects that map a dish name to an
 * array of units. Items, hashes, changes and the public chance and between all draw from one
 * generator, so an added, dropped or reordered draw alters everything a seed gives after it. Only
 * terms draws from the second generator.
 */
#include "menu.h"

#include <algorithm>
#include <array>
#include <vector>

namespace simulator {
namespace {

// A dish of the menu: its name, how long one takes to make, and the
// modifiers a guest may ask for.
struct Dish {
  const char* name;
  int prep_seconds;
  std::vector<const char*> modifiers;
};

// The names become JSON keys, so two dishes of one name would overwrite each other in an order. A
// party takes up to eight dishes, so a shorter table would need a lower limit in items.
const std::array<Dish, 8> kDishes = {{
    {"Classic Burger", 420, {"no onion", "extra cheese", "no pickles", "well done"}},
    {"Veggie Burger", 360, {"vegan bun", "no sauce", "add avocado"}},
    {"Fries", 180, {"large", "no salt", "cajun spice"}},
    {"Chicken Wrap", 240, {"spicy", "no mayo", "extra lettuce"}},
    {"Caesar Salad", 120, {"no croutons", "dressing on the side", "add chicken"}},
    {"Tomato Soup", 60, {}},
    {"Milkshake", 90, {"vanilla", "chocolate", "strawberry", "oat milk"}},
    {"Onion Rings", 210, {"extra dip"}},
}};

// One unit of `dish`, its modifiers drawn from the dish's own list, with
// how long it takes to make.
nlohmann::ordered_json unit(Menu& menu, const Dish& dish) {
  // Each modifier gets its own one in four chance. A unit that drew none has no "modifiers" key at
  // all, not an empty array.
  nlohmann::ordered_json modifiers = nlohmann::ordered_json::array();
  for (const char* modifier : dish.modifiers)
    if (menu.chance(0.25)) modifiers.push_back(modifier);
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  if (!modifiers.empty()) entry["modifiers"] = modifiers;
  entry["prepSeconds"] = dish.prep_seconds;
  return entry;
}

// A position in a list of `size` (at least one) entries.
size_t any_of(Menu& menu, size_t size) {
  // An empty list would ask for the range 0 to -1, which the distribution does not allow; callers
  // check first.
  return static_cast<size_t>(menu.between(0, static_cast<int>(size) - 1));
}

}  // namespace

bool Menu::chance(double probability) {
  return std::uniform_real_distribution<double>(0, 1)(random_) < probability;
}

int Menu::between(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string Menu::hash() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 12; ++i) text += kHex[between(0, 15)];
  return text;
}

OrderTerms Menu::terms() {
  static const char* const kKinds[] = {"Dine in", "Takeout", "Delivery"};
  OrderTerms terms;
  terms.type =
      kKinds[std::uniform_int_distribution<size_t>(0, std::size(kKinds) - 1)(terms_random_)];
  if (std::uniform_real_distribution<double>(0, 1)(terms_random_) < 1.0 / 15)
    terms.priority = "rush";
  return terms;
}

nlohmann::ordered_json Menu::changed(const nlohmann::ordered_json& items) {
  nlohmann::ordered_json result = items;
  std::vector<std::string> names;
  for (const auto& [name, units] : result.items()) names.push_back(name);
  bool add = chance(0.6);
  // The size is tested before the draw, so an order of one dish uses up no random number here.
  const bool cut = names.size() >= 2 && chance(0.5);
  const bool recount = !names.empty() && chance(0.6);
  if (!cut && !recount) add = true;

  if (cut) {
    const size_t index = any_of(*this, names.size());
    result.erase(names[index]);
    // The cut name leaves this list too, so the recount below cannot pick it and bring it back as
    // a new key. A cut needs two dishes, so one is left to pick.
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
  }
  if (recount) {
    nlohmann::ordered_json& units = result[names[any_of(*this, names.size())]];
    // Only a dish of two or more units can lose one, so a recount never leaves an empty array;
    // otherwise the last unit is repeated, modifiers included.
    if (units.is_array() && units.size() > 1 && chance(0.4))
      units.erase(units.size() - 1);
    else if (units.is_array() && !units.empty())
      units.push_back(units.back());
  }
  if (add) {
    // Looks in the order as it came, not in the result, so a dish cut just above is not added
    // again.
    std::vector<const Dish*> absent;
    for (const Dish& dish : kDishes)
      if (!items.contains(dish.name)) absent.push_back(&dish);
    if (!absent.empty()) {
      const Dish& dish = *absent[any_of(*this, absent.size())];
      nlohmann::ordered_json units = nlohmann::ordered_json::array();
      for (int count = between(1, 2); count > 0; --count) units.push_back(unit(*this, dish));
      result[dish.name] = units;
    }
  }
  return result;
}

nlohmann::ordered_json Menu::items() {
  std::vector<size_t> dishes(kDishes.size());
  for (size_t i = 0; i < dishes.size(); ++i) dishes[i] = i;
  // Shuffling all positions and keeping the first few gives distinct dishes.
  std::shuffle(dishes.begin(), dishes.end(), random_);
  const bool party = chance(0.125);
  dishes.resize(party ? between(6, 8) : between(1, 4));

  nlohmann::ordered_json items = nlohmann::ordered_json::object();
  for (size_t index : dishes) {
    const Dish& dish = kDishes[index];
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (int count = between(1, party ? 4 : 3); count > 0; --count)
      units.push_back(unit(*this, dish));
    items[dish.name] = units;
  }
  return items;
}

}  // namespace simulator
