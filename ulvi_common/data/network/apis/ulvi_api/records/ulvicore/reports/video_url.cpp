#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(VideoUrlAlertDetails, {"id", &VideoUrlAlertDetails::id}, {"date", &VideoUrlAlertDetails::date},
                 {"type", &VideoUrlAlertDetails::type}, {"room", &VideoUrlAlertDetails::room},
                 {"roomset", &VideoUrlAlertDetails::roomset}, {"roomOID", &VideoUrlAlertDetails::roomOID},
                 {"organizationLabel", &VideoUrlAlertDetails::organizationLabel},
                 {"validation", &VideoUrlAlertDetails::validation},
                 {"moderation_result", &VideoUrlAlertDetails::moderationResult},
                 {"detection", &VideoUrlAlertDetails::detection}, {"hasVideo", &VideoUrlAlertDetails::hasVideo},
                 {"videoAvailable", &VideoUrlAlertDetails::videoAvailable}, {"isTest", &VideoUrlAlertDetails::isTest},
                 {"fallId", &VideoUrlAlertDetails::fallId}, {"twilioList", &VideoUrlAlertDetails::twilioList})

ULVI_WIRE_FIELDS(VideoUrlNGResponse, {"videoUrl", &VideoUrlNGResponse::videoUrl, ulvi::wire::secret},
                 {"alertDetails", &VideoUrlNGResponse::alertDetails})
ULVI_WIRE_REGISTER(ULVIResponseVideoUrlNGResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::VideoUrlNGResponse>>;
