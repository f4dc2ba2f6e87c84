#include "launcher/window_style.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>

namespace launcher {

bool useHeaderBar(bool isX11Screen, const char* windowManagerName) {
  if (!isX11Screen) return true;
  return windowManagerName && std::strcmp(windowManagerName, "GNOME Shell") == 0;
}

bool useHeaderBar(GtkWindow* window) {
  GdkScreen* screen = gtk_window_get_screen(window);
  if (!screen) return true;
  if (!GDK_IS_X11_SCREEN(screen)) return useHeaderBar(false, nullptr);
  return useHeaderBar(true, gdk_x11_screen_get_window_manager_name(screen));
}

}  // namespace launcher
