#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <utility>

#include "base/crypto/encoding.h"

namespace tevra::kiosk::follow_up {
namespace {

struct Prepared {
  int decodeWidth = 0;
  std::int64_t maxPixels = 0;
  bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* prepared = static_cast<Prepared*>(data);
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > prepared->maxPixels) {
    prepared->tooLarge = true;
    // Whatever the loader still does with the chunk at hand, it does at the smallest size it can.
    gdk_pixbuf_loader_set_size(loader, 1, 1);
    return;
  }
  if (prepared->decodeWidth > 0 && width > prepared->decodeWidth) {
    const int h = std::max(1, static_cast<int>(static_cast<std::int64_t>(height) * prepared->decodeWidth / width));
    gdk_pixbuf_loader_set_size(loader, prepared->decodeWidth, h);
  }
}

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* loader) const {
    // Closing twice is harmless; an unclosed loader warns when finalized.
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
  }
};

}  // namespace

FramePtr decodePreviewFrame(std::string_view text, int decodeWidth, const PreviewLimits& limits) {
  if (text.size() > limits.maxTextBytes) {
    throw PreviewDecodeError("preview text of " + std::to_string(text.size()) + " bytes is over the limit");
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = base::crypto::base64Decode(text);
  } catch (const std::exception&) {
    throw PreviewDecodeError("preview text is not Base64");
  }
  return decodePreviewBytes(std::move(bytes), decodeWidth, limits);
}

FramePtr decodePreviewBytes(std::vector<std::uint8_t> bytes, int decodeWidth, const PreviewLimits& limits) {
  auto frame = std::make_shared<PreviewFrame>();
  frame->bytes = std::move(bytes);
  if (frame->bytes.empty()) throw PreviewDecodeError("preview image is empty");

  Prepared prepared{.decodeWidth = decodeWidth, .maxPixels = limits.maxPixels};
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &prepared);
  // Fed in chunks, so that a picture refused by its header is not decoded any further.
  constexpr std::size_t kChunk = 16 * 1024;
  GError* error = nullptr;
  bool ok = true;
  for (std::size_t at = 0; at < frame->bytes.size() && ok && !prepared.tooLarge; at += kChunk) {
    const std::size_t n = std::min(kChunk, frame->bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader.get(), frame->bytes.data() + at, n, &error);
  }
  if (ok && !prepared.tooLarge) ok = gdk_pixbuf_loader_close(loader.get(), &error);
  std::string why = error ? error->message : "";
  if (error) g_error_free(error);
  if (prepared.tooLarge) throw PreviewDecodeError("preview image is over the pixel limit");
  if (!ok) throw PreviewDecodeError("preview is no image" + (why.empty() ? std::string() : ": " + why));
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!picture) throw PreviewDecodeError("preview is no image");
  g_object_ref(picture);
  frame->picture = std::shared_ptr<GdkPixbuf>(picture, [](GdkPixbuf* p) { g_object_unref(p); });
  frame->width = gdk_pixbuf_get_width(picture);
  frame->height = gdk_pixbuf_get_height(picture);
  return frame;
}

}  // namespace tevra::kiosk::follow_up
