/*
 * Ties the event-stream token request and its answer to their JSON keys and builds the request
 * from an organization label.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"

#include <utility>

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(GetSSEUrlRequest, {"fingerprint", &GetSSEUrlRequest::fingerprint},
                 {"organizationLabel", &GetSSEUrlRequest::organizationLabel}, {"tool", &GetSSEUrlRequest::tool})

ULVI_WIRE_FIELDS(GetSSEUrlAnswer, {"wka", &GetSSEUrlAnswer::wka}, {"ska", &GetSSEUrlAnswer::ska},
                 {"affinity", &GetSSEUrlAnswer::affinity}, {"url", &GetSSEUrlAnswer::url, ulvi::wire::secret})

GetSSEUrlRequest GetSSEUrlRequest::forOrganization(std::string organizationLabel) {
  // fingerprint and tool are not named, so they keep their member defaults, "" and "tevra-kiosk".
  return {.organizationLabel = std::move(organizationLabel)};
}

}  // namespace openapi
