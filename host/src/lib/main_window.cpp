#include "main_window.h"

#include <cstdio>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "station_log.h"

namespace kettlebay {
namespace {

GObjectPtr<GdkPixbuf> load_png(const std::string& png) {
  auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  const bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                          png.size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader.get(), nullptr);
  return retain(ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr);
}

// The window gets its icon once it shows the board: decoding the 512x512
// icon and the sizes GTK makes of it for the window manager take about 40 ms,
// which the page's start need not wait for.
constexpr guint kIconDelaySeconds = 2;

struct PendingIcon {
  GtkWidget* window;  // a weak pointer: null once the window is gone
  const std::string* png;
};

void set_icon_later(GtkWidget* window, const std::string& png) {
  auto* pending = new PendingIcon{window, &png};
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&pending->window));
  g_timeout_add_seconds_full(
      G_PRIORITY_LOW, kIconDelaySeconds,
      [](gpointer data) -> gboolean {
        const auto* pending = static_cast<PendingIcon*>(data);
        if (!pending->window) return G_SOURCE_REMOVE;
        if (auto icon = load_png(*pending->png))
          gtk_window_set_icon(GTK_WINDOW(pending->window), icon.get());
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        auto* pending = static_cast<PendingIcon*>(data);
        if (pending->window)
          g_object_remove_weak_pointer(G_OBJECT(pending->window),
                                       reinterpret_cast<gpointer*>(&pending->window));
        delete pending;
      });
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer view) {
  // Handled here, before the view sees the key, so no page can take it;
  // and only where the developer tools are on (developer_tools.h).
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  const bool ctrl_shift_i = mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) &&
                            (event->keyval == GDK_KEY_I || event->keyval == GDK_KEY_i);
  if (!ctrl_shift_i || !webkit_settings_get_enable_developer_extras(
                           webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view))))
    return FALSE;
  toggle_inspector(WEBKIT_WEB_VIEW(view));
  return TRUE;
}

// An attached inspector would share the window and push its content area
// past 1024x768; it always opens in a window of its own.
gboolean on_inspector_attach(WebKitWebInspector* inspector, gpointer) {
  webkit_web_inspector_detach(inspector);
  return TRUE;
}

// The window manager learns which frame controls to offer from the
// functions hint; GTK sets it on realize, so it is replaced after that. A
// window that fills its screen offers none.
// What the window manager may do with the window.
guint window_functions(const WindowConfig& config) {
  if (config.fullscreen) return 0;
  guint functions = GDK_FUNC_MOVE;
  if (config.resizable) functions |= GDK_FUNC_RESIZE;
  if (config.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (config.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (config.closable) functions |= GDK_FUNC_CLOSE;
  return functions;
}

void on_realize(GtkWidget* window, gpointer functions) {
  gdk_window_set_functions(gtk_widget_get_window(window),
                           static_cast<GdkWMFunction>(GPOINTER_TO_UINT(functions)));
}

// Full screen on the monitor the window is on (before it is shown, the
// primary one). The window manager is asked for full screen, and the window
// is also placed over the monitor itself: on a screen without a window
// manager nothing else would, and a kiosk compositor ignores the placing.
void cover_monitor(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* placed = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor = placed ? gdk_display_get_monitor_at_window(display, placed)
                               : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    gtk_window_move(window, area.x, area.y);
    gtk_window_resize(window, area.width, area.height);
  }
  gtk_window_fullscreen(window);
}

// A window system that will not hold the fixed window at its size (a kiosk
// compositor makes every window fill its output) is said on standard error,
// once for each size it gives; the board then shows what fits there at its
// own scale.
void report_unheld_size(WebKitWebView* view, const WindowConfig& config) {
  struct Held {
    int width, height;  // the fixed size
    int reported_width = 0, reported_height = 0;
  };
  connect_owning(
      view, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* allocation, gpointer data) {
        auto* held = static_cast<Held*>(data);
        const bool fixed = allocation->width == held->width && allocation->height == held->height;
        const bool reported = allocation->width == held->reported_width &&
                              allocation->height == held->reported_height;
        if (fixed || reported || (allocation->width <= 1 && allocation->height <= 1)) return;
        held->reported_width = allocation->width;
        held->reported_height = allocation->height;
        say(Event::kOther, "the window system gave the window " +
                               std::to_string(allocation->width) + "x" +
                               std::to_string(allocation->height) + ", not its fixed " +
                               std::to_string(held->width) + "x" + std::to_string(held->height) +
                               "; the board shows what fits there at its own scale");
      }),
      std::make_unique<Held>(Held{config.width, config.height}));
}

}  // namespace

void toggle_inspector(WebKitWebView* view) {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  if (webkit_web_inspector_get_web_view(inspector))
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
}

GtkWidget* create_main_window(const ShellConfig& config, WebKitWebView* view) {
  const WindowConfig& w = config.window;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(w.title).c_str());
  gtk_widget_set_name(window, std::string(w.label).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);

  // A non-resizable GTK window takes its content's natural size and grows
  // when the inspector attaches; equal minimum and maximum hints on a
  // resizable window hold the content area at exactly the configured size.
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  if (!w.resizable && !w.fullscreen) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = w.width;
    hints.min_height = hints.max_height = w.height;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(window), nullptr, &hints,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_set_deletable(GTK_WINDOW(window), w.closable);
  gtk_window_set_decorated(GTK_WINDOW(window), w.decorations);
  gtk_window_set_accept_focus(GTK_WINDOW(window), w.focus);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), w.focus);
  gtk_window_set_keep_above(GTK_WINDOW(window), w.always_on_top);
  gtk_window_set_keep_below(GTK_WINDOW(window), w.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), w.skip_taskbar);
  if (w.visible_on_all_workspaces) gtk_window_stick(GTK_WINDOW(window));
  if (w.fullscreen) {
    cover_monitor(GTK_WINDOW(window));
    // A screen plugged in, rotated or given another mode: the window covers
    // its monitor again, and the page, sized with it, re-fits in place.
    GdkScreen* screen = gtk_widget_get_screen(window);
    g_signal_connect_object(screen, "monitors-changed", G_CALLBACK(cover_monitor), window,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(screen, "size-changed", G_CALLBACK(cover_monitor), window,
                            G_CONNECT_SWAPPED);
  } else {
    report_unheld_size(view, w);
  }
  if (w.maximized) gtk_window_maximize(GTK_WINDOW(window));
  set_icon_later(window, config.icon_png);
  g_signal_connect_after(window, "realize", G_CALLBACK(on_realize),
                         GUINT_TO_POINTER(window_functions(w)));

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
  g_signal_connect(webkit_web_view_get_inspector(view), "attach", G_CALLBACK(on_inspector_attach),
                   nullptr);
  // The page may ask to close its window; that ends the display as a close does.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);

  if (w.visible) {
    gtk_widget_show_all(window);
    if (w.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  return window;
}

}  // namespace kettlebay
