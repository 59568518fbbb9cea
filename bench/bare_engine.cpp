// The bare engine: the smallest WebKitGTK program that shows the page files,
// a 1024x768 window holding a web view with the engine's defaults. It is the
// floor the display's own host is measured against.
//
//   bare_engine URI [never] [sound] [fill]
//
// With "never", the engine's hardware-acceleration policy is set to never
// (no compositing), to compare the two policies. With "sound", the page may
// play sound without a user's gesture, as the display's page does: the
// engine's default policy keeps a page's sound from starting until the user
// acts, so a page in service would never ring. With "fill", the window is as
// large as the screen (no window manager places it), as a station set to
// fill the screen.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || !gtk_init_check(&argc, &argv)) return 2;
  const auto asked = [&](const char* flag) {
    for (int i = 2; i < argc; ++i)
      if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
  };
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare engine");
  GdkRectangle area = {0, 0, 1024, 768};
  if (asked("fill"))
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
  gtk_window_set_default_size(GTK_WINDOW(window), area.width, area.height);
  WebKitSettings* settings = webkit_settings_new();
  if (asked("never"))
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitWebsitePolicies* policies = asked("sound") ? webkit_website_policies_new_with_policies(
                                                         "autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)
                                                   : webkit_website_policies_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                            "website-policies", policies, nullptr));
  g_object_unref(settings);
  g_object_unref(policies);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
