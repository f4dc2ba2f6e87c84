/*
 * Decides how the desktop window is decorated and reads its requested size from text. The window
 * overload only gathers the screen's facts and leaves the decision to the plain overload, which
 * needs no display.
 */
#include "launcher/window_style.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace launcher {

bool useHeaderBar(bool isX11Screen, const char* windowManagerName) {
  if (!isX11Screen) return true;
  return windowManagerName && std::strcmp(windowManagerName, "GNOME Shell") == 0;
}

bool useHeaderBar(GtkWindow* window) {
  GdkScreen* screen = gtk_window_get_screen(window);
  if (!screen) return true;
  // The window manager's name may be asked only of an X11 screen, so other screens leave before
  // that call.
  if (!GDK_IS_X11_SCREEN(screen)) return useHeaderBar(false, nullptr);
  return useHeaderBar(true, gdk_x11_screen_get_window_manager_name(screen));
}

std::optional<WindowSize> parseWindowSize(const char* text) {
  if (!text) return std::nullopt;
  const std::string_view all(text);
  const auto cross = all.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  // A side of digits only, wholly read and within bounds.
  auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 100 || value > 16384) {
      return std::nullopt;
    }
    return value;
  };
  const auto width = side(all.substr(0, cross));
  const auto height = side(all.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

}  // namespace launcher
