/*
 * Reduces a room's condition to the place where the resident would be, paints that scene from
 * plain rectangles and encodes it as a JPEG. Frames are cached by place, not by condition, so
 * conditions that look alike share one image, drawn when first asked for. A single mutex covers
 * both the lookup and the drawing.
 */
#include "tests/support/demo/demo_preview.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace tevra::demo {
namespace {

struct Rgb {
  guint8 r, g, b;
};

void fillRect(GdkPixbuf* p, int x0, int y0, int w, int h, Rgb c) {
  const int width = gdk_pixbuf_get_width(p), height = gdk_pixbuf_get_height(p);
  const int stride = gdk_pixbuf_get_rowstride(p), channels = gdk_pixbuf_get_n_channels(p);
  guint8* px = gdk_pixbuf_get_pixels(p);
  // Clipped to the image, so a rectangle may reach past an edge: x0 = -5 with w = 10 paints
  // columns 0 to 4.
  for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
      // Rows are stepped by the rowstride, which can be larger than width times channels because
      // of padding.
      guint8* at = px + y * stride + x * channels;
      at[0] = c.r;
      at[1] = c.g;
      at[2] = c.b;
    }
}

// Where the resident is in the frame: in bed, standing, in the chair or on the floor.
enum class Place { bed, standing, chair, floor, none };

Place placeOf(Condition c) {
  switch (c) {
    case Condition::sleeping:
    case Condition::noBedReturn:
      return Place::bed;
    case Condition::walking:
    case Condition::bedExit:
    case Condition::handling:
      return Place::standing;
    case Condition::sitting:
      return Place::chair;
    case Condition::fall:
    case Condition::callBurst:
    case Condition::snoozed:
      return Place::floor;
    default:
      // Conditions not listed, offline among them, show the room without a person.
      return Place::none;
  }
}

// Later rectangles cover earlier ones, so the furniture is painted first and the person last. In
// bed, the person starts at y = 60, just below the pillow, which ends at 55.
std::string render(Place place) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 320, 240);
  if (!p) throw std::runtime_error("preview frame: no memory for the image");
  gdk_pixbuf_fill(p, 0x8a8f96ff);                      // floor
  fillRect(p, 200, 20, 100, 150, Rgb{200, 205, 215});  // bed
  fillRect(p, 205, 25, 90, 30, Rgb{240, 240, 245});    // pillow
  fillRect(p, 30, 150, 50, 50, Rgb{120, 90, 60});      // chair
  fillRect(p, 0, 0, 320, 8, Rgb{60, 60, 70});          // wall
  const Rgb person{230, 170, 120};
  switch (place) {
    case Place::bed:
      fillRect(p, 225, 60, 50, 90, person);
      break;
    case Place::standing:
      fillRect(p, 140, 90, 28, 28, person);
      break;
    case Place::chair:
      fillRect(p, 38, 158, 34, 34, person);
      break;
    case Place::floor:
      fillRect(p, 100, 170, 90, 30, person);
      break;
    case Place::none:
      break;
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const gboolean ok = gdk_pixbuf_save_to_buffer(p, &buffer, &size, "jpeg", &error, "quality", "80", nullptr);
  // Released before the result is checked, so the failure path does not leak the image.
  g_object_unref(p);
  if (!ok) {
    const std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw std::runtime_error("preview frame: " + message);
  }
  // Copied with its size because JPEG data contains zero bytes; the library's buffer is then ours
  // to free.
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

}  // namespace

const std::string& previewJpeg(Condition condition) {
  static std::mutex mutex;
  static std::map<Place, std::string> frames;
  const std::lock_guard lock(mutex);
  const Place place = placeOf(condition);
  auto it = frames.find(place);
  if (it == frames.end()) it = frames.emplace(place, render(place)).first;
  // The reference stays valid after the lock is released: map entries do not move and none is
  // erased.
  return it->second;
}

}  // namespace tevra::demo
