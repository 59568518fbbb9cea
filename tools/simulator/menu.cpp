#include "menu.h"

#include <algorithm>
#include <array>
#include <vector>

namespace simulator {
namespace {

struct Dish {
  const char* name;
  std::vector<const char*> modifiers;
};

const std::array<Dish, 8> kDishes = {{
    {"Classic Burger", {"no onion", "extra cheese", "no pickles", "well done"}},
    {"Veggie Burger", {"vegan bun", "no sauce", "add avocado"}},
    {"Fries", {"large", "no salt", "cajun spice"}},
    {"Chicken Wrap", {"spicy", "no mayo", "extra lettuce"}},
    {"Caesar Salad", {"no croutons", "dressing on the side", "add chicken"}},
    {"Tomato Soup", {}},
    {"Milkshake", {"vanilla", "chocolate", "strawberry", "oat milk"}},
    {"Onion Rings", {"extra dip"}},
}};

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

nlohmann::ordered_json Menu::items() {
  std::vector<size_t> dishes(kDishes.size());
  for (size_t i = 0; i < dishes.size(); ++i) dishes[i] = i;
  std::shuffle(dishes.begin(), dishes.end(), random_);
  const bool party = chance(0.125);
  dishes.resize(party ? between(6, 8) : between(1, 4));

  nlohmann::ordered_json items = nlohmann::ordered_json::object();
  for (size_t index : dishes) {
    const Dish& dish = kDishes[index];
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (int unit = between(1, party ? 4 : 3); unit > 0; --unit) {
      nlohmann::ordered_json modifiers = nlohmann::ordered_json::array();
      for (const char* modifier : dish.modifiers)
        if (chance(0.25)) modifiers.push_back(modifier);
      units.push_back(modifiers.empty() ? nlohmann::ordered_json::object()
                                        : nlohmann::ordered_json{{"modifiers", modifiers}});
    }
    items[dish.name] = units;
  }
  return items;
}

}  // namespace simulator
