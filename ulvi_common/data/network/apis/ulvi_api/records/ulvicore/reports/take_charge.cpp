#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(PostTakeChargeRequest, {"NotificationId", &PostTakeChargeRequest::notificationId})

ULVI_WIRE_FIELDS(BeginHandling, {"BeginHandlingAt", &BeginHandling::beginHandlingAt},
                 {"BeginHandlingdBy", &BeginHandling::beginHandlingdBy})

ULVI_WIRE_FIELDS(TakeChargeResponse, {"Outcome", &TakeChargeResponse::outcome}, {"Action", &TakeChargeResponse::action},
                 {"BeginHandlingData", &TakeChargeResponse::beginHandlingData})
ULVI_WIRE_REGISTER(ULVIResponseTakeChargeResponse)

ULVI_WIRE_FIELDS(TakeChargeAnswerStatus, {"status", &TakeChargeAnswerStatus::status},
                 {"message", &TakeChargeAnswerStatus::message}, {"code", &TakeChargeAnswerStatus::code})

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::TakeChargeResponse>>;
