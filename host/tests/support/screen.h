// Reading a captured window: pixel colours and where a colour runs.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

namespace kettlebay::testing {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};

inline constexpr Pixel kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{128, 128, 128},
    kRed{255, 0, 0}, kLimeGreen{50, 205, 50}, kPendingYellow{255, 193, 7};

using Screenshot = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
inline Screenshot adopt_screenshot(cairo_surface_t* surface) {
  return Screenshot(surface, cairo_surface_destroy);
}

Pixel pixel_at(cairo_surface_t* image, int x, int y);

// Pixels of `colour` inside the rectangle [x0, x1) × [y0, y1).
int count_pixels(cairo_surface_t* image, Pixel colour, int x0, int y0, int x1, int y1);

// A grey button of the bar above the footer: its first and last column on
// a row through its middle.
struct Button {
  int left, right, row;
};

// The bar's buttons, left to right; none when the bar does not show.
std::vector<Button> bar_buttons(cairo_surface_t* image);

// The card headers on the screen, top to bottom: bars of the header colour
// at least 250 px wide (a flow column's ticket on a 1280-wide screen is
// 299), with the card's white item area under them (a footer has it above).
// `left` and `right` bound the bar, `bottom` is its last row.
struct CardHeader {
  int left, right, bottom;
};
std::vector<CardHeader> card_headers(cairo_surface_t* image);

}  // namespace kettlebay::testing
