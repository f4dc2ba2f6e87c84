#pragma once

// The take-in-charge of a room's alert on the core server: the request body and the answer. The server
// has accepted a take-in-charge whenever the HTTP status is 2xx; nothing of the answer's payload changes
// that, which is why the answer can also be read for its status alone (TakeChargeAnswerStatus).
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Request body; "NotificationId" is always written. The take-in-charge always sends it empty, so every body
// on the wire is {"NotificationId":""}.
struct PostTakeChargeRequest {
  std::string notificationId{};
  ULVI_WIRE_RECORD(PostTakeChargeRequest)
};

// When and by whom handling began. "BeginHandlingdBy" is the server's spelling.
struct BeginHandling {
  std::optional<DateTime> beginHandlingAt{};
  std::optional<std::string> beginHandlingdBy{};
  ULVI_WIRE_RECORD(BeginHandling)
};

struct TakeChargeResponse {
  std::optional<bool> outcome{};
  std::optional<ItemAction> action{};
  std::optional<BeginHandling> beginHandlingData{};
  ULVI_WIRE_RECORD(TakeChargeResponse)
};

using ULVIResponseTakeChargeResponse = Envelope<std::optional<TakeChargeResponse>>;

// The take-in-charge answer without its payload: `status`, `message` and `code` of the envelope; `data` is
// never read. An operation that decodes its answer as this record cannot fail a 2xx answer over a payload
// that does not decode (the server accepted the take-in-charge), and still gets the error `code` of a
// refused one.
struct TakeChargeAnswerStatus {
  std::optional<std::int64_t> status{};
  std::optional<std::string> message{};
  std::optional<std::int64_t> code{};
  ULVI_WIRE_RECORD(TakeChargeAnswerStatus)
};

}  // namespace ulvicore

// The envelopes' members are compiled once, in take_charge.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::TakeChargeResponse>>;
