#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using Body = ReportNotificationEventsPost$RequestBody;

ULVI_WIRE_FIELDS(ReportNotificationEventsPost$RequestBody, {"organizationLabel", &Body::organizationLabel},
                 {"dateFrom", &Body::dateFrom}, {"dateTo", &Body::dateTo},
                 {"notificationType", &Body::notificationType}, {"recipient", &Body::recipient}, {"page", &Body::page},
                 {"limit", &Body::limit})

}  // namespace openapi
