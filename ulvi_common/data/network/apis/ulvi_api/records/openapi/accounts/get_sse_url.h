#pragma once

// The token request of the open API's event stream and its answer. The stream is opened at the open API
// base URL, then "/short-polling/spsse/", then the answer's `url`; an absent or empty `url` means no stream.
// Not the core server's namesakes.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// Body of POST /short-polling/spsseurl. Sent only; all three keys always written.
struct GetSSEUrlRequest {
  std::string fingerprint{};  // always empty
  std::string organizationLabel{};
  std::string tool{"tevra-kiosk"};

  // The body every caller sends: the organization whose events the stream is to carry.
  static GetSSEUrlRequest forOrganization(std::string organizationLabel);
  ULVI_WIRE_RECORD(GetSSEUrlRequest)
};

// Answer of POST /short-polling/spsseurl, a bare object (no envelope). Only `url` is used; it is the stream
// token, masked in the text form (and so in logs).
struct GetSSEUrlAnswer {
  std::optional<std::int64_t> wka{};
  std::optional<std::int64_t> ska{};
  std::optional<std::string> affinity{};
  std::optional<std::string> url{};
  ULVI_WIRE_RECORD(GetSSEUrlAnswer)
};

}  // namespace openapi
