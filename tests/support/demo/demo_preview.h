#pragma once

// Preview frames of the demonstration sensors: small JPEG images of a room seen from the ceiling, made at
// start so the preview and calibration screens have a real image to decode.
#include <string>

#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

// The JPEG bytes of the frame a sensor sends for a room in `condition`, the same for every call.
const std::string& previewJpeg(Condition condition);

}  // namespace tevra::demo
