#include "tevra/services/desktop/window_screenshot.h"

#include <X11/Xlib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkx.h>
#include <gtkmm/window.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::services::desktop {
namespace {

// The shift of an 8-bit channel mask, or -1 for any other mask.
int channelShift(unsigned long mask) {
  if (mask == 0) return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xff ? shift : -1;
}

// The window's pixels by XGetImage, as gdk_pixbuf_get_from_window gives them (RGB, no alpha). GDK reads them
// through cairo, whose shared-memory pool for a whole-window image (a 64 MB segment, 8 MB of it resident at
// 1920x1080) then stays mapped for the program's life; this takes the same pixels over the connection and frees
// them. Null where it cannot read them alike (not X11, a scaled window, an alpha channel or another pixel
// layout, an X error such as a window partly off the screen): the caller then asks GDK.
GdkPixbuf* readX11Window(GdkWindow* gdk, int width, int height) {
  if (!GDK_IS_X11_WINDOW(gdk) || gdk_window_get_scale_factor(gdk) != 1 || width <= 0 || height <= 0) return nullptr;
  GdkDisplay* display = gdk_window_get_display(gdk);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XImage* image = XGetImage(xdisplay, GDK_WINDOW_XID(gdk), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
  if (failed || !image) {
    if (image) XDestroyImage(image);
    return nullptr;
  }
  const int r = channelShift(image->red_mask), g = channelShift(image->green_mask), b = channelShift(image->blue_mask);
  const bool hostOrder = (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  GdkPixbuf* pixbuf = nullptr;
  if (image->depth == 24 && image->bits_per_pixel == 32 && hostOrder && r >= 0 && g >= 0 && b >= 0 &&
      image->width == width && image->height == height) {
    pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  }
  if (pixbuf) {
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
      const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
      guchar* to = out + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        to[3 * x] = static_cast<guchar>(pixel >> r);
        to[3 * x + 1] = static_cast<guchar>(pixel >> g);
        to[3 * x + 2] = static_cast<guchar>(pixel >> b);
      }
    }
  }
  XDestroyImage(image);
  return pixbuf;
}

}  // namespace

WindowScreenshot::WindowScreenshot(std::function<Gtk::Window*()> window) : window_(std::move(window)) {}

base::async::Task<std::vector<std::uint8_t>> WindowScreenshot::capturePng() {
  Gtk::Window* window = window_ ? window_() : nullptr;
  GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window->gobj())) : nullptr;
  if (!gdk || !gdk_window_is_viewable(gdk)) throw std::runtime_error("The application window is not shown");
  const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  GdkPixbuf* shot = readX11Window(gdk, width, height);
  if (!shot) shot = gdk_pixbuf_get_from_window(gdk, 0, 0, width, height);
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
