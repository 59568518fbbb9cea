#include "patience.h"

#include <cstdlib>

namespace kettlebay::testing {

namespace {
constexpr int kBasePatienceMs = 30000;
}

double patience_factor() {
  static const double factor = [] {
    const char* text = std::getenv("KETTLEBAY_TEST_PATIENCE");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // A setting that is not a factor of at least one is a mistake of the
    // caller's; the base patience stands rather than a shorter one.
    return *end == '\0' && value >= 1 ? value : 1.0;
  }();
  return factor;
}

int stuck_ms() { return static_cast<int>(10000 * patience_factor()); }

int patience_ms() { return static_cast<int>(kBasePatienceMs * patience_factor()); }

}  // namespace kettlebay::testing
