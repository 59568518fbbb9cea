/*
 * Finds buttons and card headers in a captured image by exact pixel colour. Both searches read
 * through pixel_at and look for horizontal runs of one colour, so a shade that is off by one ends
 * a run.
 */
#include "screen.h"

#include <algorithm>
#include <cstdint>

namespace kettlebay::testing {

// Reads 32-bit pixels with no bounds check: x and y must lie inside the image. A value of
// 0x003B4460 gives {59, 68, 96}.
Pixel pixel_at(cairo_surface_t* image, int x, int y) {
  const unsigned char* row =
      cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  const uint32_t value = *reinterpret_cast<const uint32_t*>(row + x * 4);
  return {int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)};
}

int count_pixels(cairo_surface_t* image, Pixel colour, int x0, int y0, int x1, int y1) {
  x1 = std::min(x1, cairo_image_surface_get_width(image));
  y1 = std::min(y1, cairo_image_surface_get_height(image));
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += pixel_at(image, x, y) == colour;
  return count;
}

// The image must be at least 724 wide and 748 high: a top edge found at y 737 puts the sampled row
// at 747. Grey up to column 400 and again from 403 is one button; from 404 a new one begins.
std::vector<Button> bar_buttons(cairo_surface_t* image) {
  // The bar lies between the board and the footer line (from y 738).
  int top = -1;
  for (int y = 660; y < 738 && top < 0; ++y)
    for (int x = 300; x < 724 && top < 0; ++x)
      if (pixel_at(image, x, y) == kGrey) top = y;
  std::vector<Button> buttons;
  if (top < 0) return buttons;
  const int row = top + 10;
  for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
    if (!(pixel_at(image, x, row) == kGrey)) continue;
    // Columns a few pixels apart belong to one button (its label's gaps).
    if (!buttons.empty() && x - buttons.back().right <= 3)
      buttons.back().right = x;
    else
      buttons.push_back({x, x, row});
  }
  return buttons;
}

// The bar colour of a card's header and footer.
constexpr Pixel kCardBar{0x3b, 0x44, 0x60};

std::vector<CardHeader> card_headers(cairo_surface_t* shot) {
  const int width = cairo_image_surface_get_width(shot);
  const int height = cairo_image_surface_get_height(shot);
  std::vector<CardHeader> headers;
  for (int y = 1; y < height; ++y) {
    for (int x = 0; x < width;) {
      // Only a bar's top row qualifies: in a bar on rows 10 to 40, row 11 has the bar colour above
      // it and is passed over.
      if (pixel_at(shot, x, y) != kCardBar || pixel_at(shot, x, y - 1) == kCardBar) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && pixel_at(shot, end, y) == kCardBar) ++end;
      if (end - x >= 250) {
        int bottom = y;  // the bar's left edge holds no text
        while (bottom + 1 < height && pixel_at(shot, x + 1, bottom + 1) == kCardBar) ++bottom;
        // A bar that reaches the image's last row has nothing under it to test and is left out.
        if (bottom + 1 < height && pixel_at(shot, x + 1, bottom + 1) == kWhite)
          headers.push_back({x, end, bottom});
      }
      x = end;
    }
  }
  return headers;
}

}  // namespace kettlebay::testing
