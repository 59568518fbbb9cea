#include "page_scale.h"

#include <cstdio>
#include <memory>

#include "gobject_ptr.h"
#include "station_log.h"

namespace kettlebay {

double page_scale(int width, int height, std::optional<double> zoom) {
  if (zoom) return *zoom;
  if (width <= 0 || height <= 0) return 1.0;
  return width >= height ? double(height) / kPageHeight : double(width) / kPageWidth;
}

PageFit* scale_page_with_view(WebKitWebView* view, std::optional<double> zoom) {
  auto fit = std::make_unique<PageFit>(PageFit{zoom});
  PageFit* const held = fit.get();
  // Held by the handler for as long as the view lives.
  connect_owning(view, "size-allocate",
                 G_CALLBACK(+[](GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
                   auto* fit = static_cast<PageFit*>(data);
                   if (allocation->width == fit->width && allocation->height == fit->height) return;
                   fit->width = allocation->width;
                   fit->height = allocation->height;
                   // The page lays itself out again at its new size in CSS pixels, and
                   // sees a resize: the board re-fits without a reload.
                   const double scale = page_scale(fit->width, fit->height, fit->zoom);
                   webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(widget), scale);
                   // The journal says what the screen gave the station.
                   char text[96];
                   std::snprintf(text, sizeof text, "the board fills %dx%d at scale %g", fit->width,
                                 fit->height, scale);
                   say(Event::kOther, text);
                 }),
                 std::move(fit));
  return held;
}

void set_page_zoom(WebKitWebView* view, PageFit* fit, std::optional<double> zoom) {
  if (fit->zoom == zoom) return;
  fit->zoom = zoom;
  webkit_web_view_set_zoom_level(view, page_scale(fit->width, fit->height, zoom));
}

}  // namespace kettlebay
