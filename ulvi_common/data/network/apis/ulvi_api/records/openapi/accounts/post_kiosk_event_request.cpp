/*
 * Ties the four members of a usage event to their JSON keys; data is one plain text, not a nested
 * object.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/post_kiosk_event_request.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(PostKioskEventRequest, {"fingerprint", &PostKioskEventRequest::fingerprint},
                 {"action", &PostKioskEventRequest::action}, {"path", &PostKioskEventRequest::path},
                 {"data", &PostKioskEventRequest::data})

}  // namespace openapi
