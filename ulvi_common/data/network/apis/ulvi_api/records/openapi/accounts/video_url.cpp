#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(VideoUrlNGResponse, {"videoUrl", &VideoUrlNGResponse::videoUrl, ulvi::wire::secret},
                 {"alertDetails", &VideoUrlNGResponse::alertDetails})

ULVI_WIRE_FIELDS(VideoUrlNGWrappedResponse, {"status", &VideoUrlNGWrappedResponse::status},
                 {"data", &VideoUrlNGWrappedResponse::data})

}  // namespace openapi
