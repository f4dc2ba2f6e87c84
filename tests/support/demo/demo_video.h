#pragma once

// The demonstration event video: a WebM clip of a few seconds (VP8 test pattern), made at start with
// GStreamer, served for every alert video with byte ranges as a video server does.
#include <string>

#include "tests/support/net/fake_server.h"

namespace tevra::demo {

// The clip's bytes, made once; empty when GStreamer or its VP8 encoder is missing.
const std::string& demoVideoWebm();

// `clip` answered for `request`: 200 whole, or 206 from a "Range: bytes=N-" (or "N-M") on; 416 past the end.
tevra::test::Reply videoReply(const std::string& clip, const tevra::test::RecordedRequest& request);

}  // namespace tevra::demo
