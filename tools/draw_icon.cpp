// Build-time generator of the window icon: a 512x512 RGBA PNG showing a ticket
// rail with an order card on it, in the board's colours.
//
//   draw_icon <output.png>
#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_icon <output.png>\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
  cairo_t* cr = cairo_create(surface);

  // Background tile: the board's dark blue, with transparent corners.
  rounded_rect(cr, 16, 16, 480, 480, 96);
  cairo_set_source_rgb(cr, 0x3b / 255.0, 0x44 / 255.0, 0x60 / 255.0);
  cairo_fill(cr);

  // The rail.
  cairo_set_source_rgb(cr, 0.75, 0.77, 0.82);
  rounded_rect(cr, 72, 96, 368, 28, 14);
  cairo_fill(cr);

  // The order card hanging from the rail, with a green "complete" border.
  rounded_rect(cr, 136, 124, 240, 300, 24);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 16);
  cairo_set_source_rgb(cr, 0.196, 0.804, 0.196);
  cairo_stroke(cr);

  // Item lines on the card.
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  for (int i = 0; i < 4; ++i) {
    const double width = i % 2 == 0 ? 160 : 112;
    rounded_rect(cr, 176, 184 + i * 52, width, 22, 11);
    cairo_fill(cr);
  }

  // The timer dot in the corner.
  cairo_arc(cr, 376, 388, 56, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.863, 0.078, 0.235);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 376, 388);
  cairo_line_to(cr, 376, 352);
  cairo_move_to(cr, 376, 388);
  cairo_line_to(cr, 402, 400);
  cairo_stroke(cr);

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "draw_icon: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
