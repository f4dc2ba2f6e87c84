#pragma once

// Conversions between the customization entities and the core server's wire records.

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/customization/customization_request.h"

namespace ulvi::usecase {

// Every field of the request; the status by its meaning (1 new, 2 in progress, 3 done, 4 cancelled), any other
// code left out.
ulvicore::CustomizationRequest requestToWire(const CustomizationRequest& request);
CustomizationRequest requestFromWire(const ulvicore::CustomizationRequest& request);
// The customization of a listed status; its requests, implementations and events are dropped.
Customization customizationFromWire(const ulvicore::CustomizationStatus& status);

}  // namespace ulvi::usecase
