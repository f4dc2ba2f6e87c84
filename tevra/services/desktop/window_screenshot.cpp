#include "tevra/services/desktop/window_screenshot.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/window.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::services::desktop {

WindowScreenshot::WindowScreenshot(std::function<Gtk::Window*()> window) : window_(std::move(window)) {}

base::async::Task<std::vector<std::uint8_t>> WindowScreenshot::capturePng() {
  Gtk::Window* window = window_ ? window_() : nullptr;
  GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window->gobj())) : nullptr;
  if (!gdk || !gdk_window_is_viewable(gdk)) throw std::runtime_error("The application window is not shown");
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
  if (!shot) throw std::runtime_error("The application window could not be read");
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool ok = gdk_pixbuf_save_to_buffer(shot, &buffer, &size, "png", &error, nullptr);
  g_object_unref(shot);
  if (!ok) {
    std::string message = error ? error->message : "PNG encoding failed";
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
  std::vector<std::uint8_t> png(reinterpret_cast<std::uint8_t*>(buffer),
                                reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  co_return png;
}

void registerWindowScreenshot(ulvi::di::ServiceLocator& locator, Gtk::Window& window) {
  Gtk::Window* w = &window;
  locator.registerSingleton<ulvi::WindowScreenshotInterface>(std::make_shared<WindowScreenshot>([w] { return w; }));
}

}  // namespace tevra::services::desktop
