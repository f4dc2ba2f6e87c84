#pragma once

// The room an alert-handling request acts on: its identifier, the kind of its server and that server's
// base URL. Taken by take in charge, snooze and unsnooze.

#include <cstddef>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/constants/api_type.h"

namespace ulvi {
class ObservableRoom;
}

namespace ulvi::usecase {

struct TakeInChargeAlertUseCaseParams {
  std::string roomOid;
  ApiType roomApiInstanceType = ApiType::openAPI;
  std::string roomApiInstanceUrl;

  // As the callers fill it: the room's identifier and URL (empty when absent), its type (open API when
  // absent).
  static TakeInChargeAlertUseCaseParams fromRoom(const ObservableRoom& room);

  // "TakeInChargeAlertUseCaseParams(roomOid: .., roomApiInstanceType: .., roomApiInstanceUrl: ..)".
  std::string toString() const;
  // {"roomOid", "roomApiInstanceType" ("openAPI", "ulvicore", "unknown"), "roomApiInstanceUrl"}.
  base::json::Json toJson() const;
  std::size_t hash() const;

  friend bool operator==(const TakeInChargeAlertUseCaseParams&, const TakeInChargeAlertUseCaseParams&) = default;
};

// The JSON text of an ApiType: "openAPI", "ulvicore" or "unknown".
std::string apiTypeJsonName(ApiType type);

}  // namespace ulvi::usecase
