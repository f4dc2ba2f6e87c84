#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert_handling.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(Moderation, {"createdAt", &Moderation::createdAt}, {"code", &Moderation::code},
                 {"trueAlert", &Moderation::trueAlert}, {"username", &Moderation::username},
                 {"viewedVideoFrames", &Moderation::viewedVideoFrames},
                 {"availableVideoFrames", &Moderation::availableVideoFrames})

ULVI_WIRE_FIELDS(AutoHandling, {"createdAt", &AutoHandling::createdAt})

ULVI_WIRE_FIELDS(Handling, {"createdAt", &Handling::createdAt}, {"code", &Handling::code},
                 {"username", &Handling::username})

ULVI_WIRE_FIELDS(Handled, {"createdAt", &Handled::createdAt}, {"username", &Handled::username})

ULVI_WIRE_FIELDS(CloseFollowUp, {"closeFollowUp", &CloseFollowUp::closeFollowUp},
                 {"getOutOfBed", &CloseFollowUp::getOutOfBed}, {"startTime", &CloseFollowUp::startTime},
                 {"endTime", &CloseFollowUp::endTime})

}  // namespace openapi
