#pragma once

// Body of POST /kiosk/ev, one tracked usage event (the answer is not decoded). Sent only.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// `action`, `path` and `data` are always written; `fingerprint` is left out when the sender has none.
struct PostKioskEventRequest {
  std::optional<std::string> fingerprint{};  // a description of the sending application instance
  std::string action{};                      // "app_start", "screen_open", "button_click", "error", ...
  std::string path{};                        // the route or place concerned, such as "/application"
  std::string data{};                        // the event's details in words
  ULVI_WIRE_RECORD(PostKioskEventRequest)
};

}  // namespace openapi
