#pragma once

// The open API's answer to the event video request of an alert's capture (GET /report/videourlng/<capture>):
// a status and the answer proper, both required, without the message and code of an envelope. The playable
// address is the open API base URL, "/report/video/", the `videoUrl` token, then "?o=" and the user's
// identifier; an absent or empty token means no video. Not the core server's namesakes.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

struct VideoUrlNGResponse {
  std::optional<std::string> videoUrl{};  // grants access to the video: masked in the text form
  std::optional<AlertDetails> alertDetails{};
  ULVI_WIRE_RECORD(VideoUrlNGResponse)
};

// Both members are required: an answer without either (or with null) fails to read.
struct VideoUrlNGWrappedResponse {
  std::int64_t status{};
  VideoUrlNGResponse data{};
  ULVI_WIRE_RECORD(VideoUrlNGWrappedResponse)
};

}  // namespace openapi
