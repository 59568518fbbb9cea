#include "page_scale.h"

namespace kettlebay {

double page_scale(int width, int height, std::optional<double> zoom) {
  if (zoom) return *zoom;
  if (width <= 0 || height <= 0) return 1.0;
  return width >= height ? double(height) / kPageHeight : double(width) / kPageWidth;
}

void scale_page_with_view(WebKitWebView* view, std::optional<double> zoom) {
  // The zoom is held by the handler for as long as the view lives.
  auto* held = new std::optional<double>(zoom);
  g_signal_connect_data(
      view, "size-allocate",
      G_CALLBACK(+[](GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
        const double scale =
            page_scale(allocation->width, allocation->height, *static_cast<std::optional<double>*>(data));
        // The page lays itself out again at its new size in CSS pixels, and
        // sees a resize: the board re-fits without a reload.
        if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(widget)) != scale)
          webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(widget), scale);
      }),
      held, [](gpointer data, GClosure*) { delete static_cast<std::optional<double>*>(data); },
      G_CONNECT_DEFAULT);
}

}  // namespace kettlebay
