// The page's scale in a view that fills a screen: the board was drawn for
// 1024×768, so a landscape view is scaled until the page is as tall as the
// view, and a portrait one until it is as wide; the page then holds as many
// cards as the room left over takes.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

namespace kettlebay {

inline constexpr int kPageWidth = 1024;
inline constexpr int kPageHeight = 768;

// The scale for a view of `width` × `height` pixels: `zoom` when the station
// sets one, else the view's height over 768 in landscape (a square view
// included) and its width over 1024 in portrait.
double page_scale(int width, int height, std::optional<double> zoom);

// How the page is fitted to its view: the zoom by hand, and the view's size
// it was last fitted to.
struct PageFit {
  std::optional<double> zoom;
  int width = 0, height = 0;
};

// Keeps the view's page at page_scale() of its size from now on, as the
// view's size changes with the screen's. Returns the fit, which lives as
// long as the view, for set_page_zoom().
PageFit* scale_page_with_view(WebKitWebView* view, std::optional<double> zoom);

// Takes `zoom` as the page's zoom by hand from now on (a reload of the
// settings), and scales the page to it at once.
void set_page_zoom(WebKitWebView* view, PageFit* fit, std::optional<double> zoom);

}  // namespace kettlebay
