#pragma once

// One live preview frame of a room: the image bytes as the server sent them and the picture decoded from
// them. A frame exists only once its picture decoded, so a view never has to show a broken one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _GdkPixbuf;

namespace tevra::kiosk::follow_up {

// Bounds checked before anything is decoded: the Base64 text's length, and the picture's size as its
// header declares it (a small text can declare a huge picture).
struct PreviewLimits {
  std::size_t maxTextBytes = 8u * 1024 * 1024;
  std::int64_t maxPixels = 4096LL * 4096;
};

struct PreviewFrame {
  std::vector<std::uint8_t> bytes;
  // Owned reference to the decoded picture (a GdkPixbuf).
  std::shared_ptr<_GdkPixbuf> picture;
  int width = 0;
  int height = 0;
};

using FramePtr = std::shared_ptr<const PreviewFrame>;

// Why a text gave no frame; the message says which step refused it.
class PreviewDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes standard Base64 `text` into a frame whose picture is at most `decodeWidth` pixels wide (wider
// pictures are scaled down while decoding, proportions kept; 0 keeps the picture's own width). Throws
// PreviewDecodeError for a text over the limit, text that is not Base64, data that is no picture, and a
// picture over the pixel limit.
FramePtr decodePreviewFrame(std::string_view text, int decodeWidth, const PreviewLimits& limits = {});
// The same for bytes already decoded from Base64 (the pixel limit applies).
FramePtr decodePreviewBytes(std::vector<std::uint8_t> bytes, int decodeWidth, const PreviewLimits& limits = {});

}  // namespace tevra::kiosk::follow_up
