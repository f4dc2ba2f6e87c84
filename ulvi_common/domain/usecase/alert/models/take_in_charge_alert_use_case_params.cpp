#include "ulvi_common/domain/usecase/alert/models/take_in_charge_alert_use_case_params.h"

#include <functional>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_room.h"

namespace ulvi::usecase {

std::string apiTypeJsonName(ApiType type) {
  switch (type) {
    case ApiType::openAPI:
      return "openAPI";
    case ApiType::ulvicore:
      return "ulvicore";
    case ApiType::unknown:
      break;
  }
  return "unknown";
}

TakeInChargeAlertUseCaseParams TakeInChargeAlertUseCaseParams::fromRoom(const ObservableRoom& room) {
  // A room without usable records reads unknown; the callers' rule sends those to the open API.
  const ApiType type = room.apiInstanceType() == ApiType::unknown ? ApiType::openAPI : room.apiInstanceType();
  return {.roomOid = room.roomOid().value_or(""),
          .roomApiInstanceType = type,
          .roomApiInstanceUrl = room.apiInstanceUrl().value_or("")};
}

std::string TakeInChargeAlertUseCaseParams::toString() const {
  return "TakeInChargeAlertUseCaseParams(roomOid: " + roomOid +
         ", roomApiInstanceType: " + std::string(ulvi::toString(roomApiInstanceType)) +
         ", roomApiInstanceUrl: " + roomApiInstanceUrl + ")";
}

base::json::Json TakeInChargeAlertUseCaseParams::toJson() const {
  base::json::Json out = base::json::Json::object();
  out["roomOid"] = roomOid;
  out["roomApiInstanceType"] = apiTypeJsonName(roomApiInstanceType);
  out["roomApiInstanceUrl"] = roomApiInstanceUrl;
  return out;
}

std::size_t TakeInChargeAlertUseCaseParams::hash() const {
  std::size_t h = std::hash<std::string_view>{}("TakeInChargeAlertUseCaseParams");
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(roomOid));
  mix(static_cast<std::size_t>(roomApiInstanceType));
  mix(std::hash<std::string>{}(roomApiInstanceUrl));
  return h;
}

}  // namespace ulvi::usecase
