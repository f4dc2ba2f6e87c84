#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/api_tracer.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

// What the request needs of the room, read before it is sent: the room itself is not held across it.
struct SettingsTarget {
  std::string roomOid;
  std::string url;
  std::optional<std::string> organizationLabel;
};

UpdateDetectionSettingsResult failure(std::string error, const std::weak_ptr<ObservableRoom>& room, AlertType type) {
  auto held = room.lock();
  return {.success = false, .error = std::move(error), .isEnabled = held ? held->getAlertEnabled(type) : false};
}

// The answer as the use case evaluates it, whichever server sent it.
struct SettingsAnswer {
  int status = 0;
  std::optional<Json> body;  // the decoded body of a 2xx answer
  std::string failedText;
};

template <class R>
SettingsAnswer answerOf(const R& r) {
  SettingsAnswer a{.status = r.statusCode(), .body = std::nullopt, .failedText = r.error.value_or(r.bodyString)};
  if constexpr (requires { r.body->toJson(); }) {
    if (r.body) a.body = r.body->toJson();
  } else {
    if (r.body) a.body = *r.body;
  }
  return a;
}

void traceBedExit(const SettingsTarget& t, const std::string& apiType, bool enable, const Json& requestData,
                  const std::optional<SettingsAnswer>& answer) {
  ApiCallTrace call;
  call.apiType = apiType;
  call.endpoint = "/room/" + t.roomOid + "/sensor-settings/enable-bed-exit-detection/" + (enable ? "on" : "off");
  call.operation = enable ? "enable_bed_exit_detection" : "disable_bed_exit_detection";
  call.requestData = requestData;
  call.organizationLabel = t.organizationLabel;
  call.roomOid = t.roomOid;
  call.timestamp = base::sys::Clock::current().now();
  if (answer) {
    call.statusCode = answer->status;
    if (!ErrorHandlingMixin::isSuccessStatus(answer->status))
      call.errorMessage = "API returned " + std::to_string(answer->status);
    if (answer->body) call.responseData = Json{{"body", answer->body->dump()}};
  }
  ApiTracer::instance().traceApiCall(std::move(call));
}

void updateLocalCache(const std::weak_ptr<ObservableRoom>& weak, AlertType type, bool enabled) {
  auto room = weak.lock();
  if (!room) {
    Logger::instance().useCase("Room released during the request; local update of " + type.toString() + " skipped");
    return;
  }
  room->markDetectionEnabledOptimistically(type, enabled);
  try {
    const auto key = room->getBest().key;
    if (!key) return;
    const RoomSource* held = room->SourceDTO_Rooms().get(*key);
    if (!held) return;
    if (const auto* core = std::get_if<ulvicore::Room>(held)) {
      if (!core->sensor || !core->sensor->settings) {
        room->SourceDTO_Rooms().set(*key, *core);
        return;
      }
      ulvicore::RoomSensorSettings::Changes changes;
      if (type == AlertType::bedExit) changes.enableBedExitDetection = enabled;
      if (type == AlertType::longTermMissing) changes.enableLongTermMissingDetection = enabled;
      if (type == AlertType::noBedReturn) changes.enableNoBedReturnDetection = enabled;
      if (type == AlertType::fall) changes.enableFallDetection = enabled;
      auto settings = core->sensor->settings->copyWith(changes);
      auto sensor = core->sensor->copyWith({.settings = std::move(settings)});
      room->SourceDTO_Rooms().set(*key, core->copyWith({.sensor = std::move(sensor)}));
    } else if (const auto* open = std::get_if<openapi::Room>(held)) {
      openapi::RoomSensorSettings::Changes changes;
      if (type == AlertType::bedExit) changes.enableBedExitDetection = enabled;
      if (type == AlertType::fall) changes.enabled = enabled;
      room->SourceDTO_Rooms().set(*key, open->copyWithSensorSettings(changes));
    }
  } catch (const std::exception& e) {
    Logger::instance().useCase(std::string("Error updating local cache: ") + e.what());
  }
}

UpdateDetectionSettingsResult evaluate(const SettingsAnswer& answer, const UpdateDetectionSettingsParams& params) {
  if (ErrorHandlingMixin::isSuccessStatus(answer.status)) {
    updateLocalCache(params.room, params.alertType, params.enable);
    return {.success = true, .error = std::nullopt, .isEnabled = params.enable};
  }
  std::optional<std::int64_t> code;
  if (answer.body) code = ErrorHandlingMixin::extractNumericErrorCode(*answer.body);
  if (!code) code = ErrorHandlingMixin::extractNumericErrorCode(std::string_view(answer.failedText));
  Logger::instance().useCase("Failed to update " + params.alertType.toString() + ": HTTP " +
                             std::to_string(answer.status) + ", code=" + (code ? std::to_string(*code) : "null"));
  return failure("Failed to update detection settings (HTTP " + std::to_string(answer.status) + ")", params.room,
                 params.alertType);
}

base::async::Task<UpdateDetectionSettingsResult> handleUlviCore(UpdateDetectionSettingsParams params, SettingsTarget t,
                                                                std::shared_ptr<ulvi_api::SwaggerUlvicore> client) {
  const AlertType type = params.alertType;
  const bool on = params.enable;
  std::string error;
  try {
    SettingsAnswer answer;
    if (type == AlertType::fall) {
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnabledOnPost(t.roomOid));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnabledOffPost(t.roomOid));
      }
    } else if (type == AlertType::bedExit) {
      traceBedExit(t, "ulvicore", on, Json::object(), std::nullopt);
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(t.roomOid));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(t.roomOid));
      }
      traceBedExit(t, "ulvicore", on, Json::object(), answer);
    } else if (type == AlertType::longTermMissing) {
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableLongTermMissingDetectionOnPost(t.roomOid));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableLongTermMissingDetectionOffPost(t.roomOid));
      }
    } else if (type == AlertType::noBedReturn) {
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableNoBedReturnDetectionOnPost(t.roomOid));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableNoBedReturnDetectionOffPost(t.roomOid));
      }
    } else {
      co_return failure("Alert type not supported for UlviCore", params.room, type);
    }
    co_return evaluate(answer, params);
  } catch (const std::exception& e) {
    error = e.what();
  }
  co_return failure("UlviCore error: " + error, params.room, type);
}

base::async::Task<UpdateDetectionSettingsResult> handleOpenApi(UpdateDetectionSettingsParams params, SettingsTarget t,
                                                               std::shared_ptr<ulvi_api::Swagger> client) {
  const AlertType type = params.alertType;
  const bool on = params.enable;
  std::string error;
  try {
    SettingsAnswer answer;
    if (type == AlertType::fall) {
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnabledOnPost(t.roomOid));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnabledOffPost(t.roomOid));
      }
    } else if (type == AlertType::bedExit) {
      openapi::RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody body;
      const Json requestData = on ? body.toJson() : Json::object();
      traceBedExit(t, "openapi", on, requestData, std::nullopt);
      if (on) {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(t.roomOid, body));
      } else {
        answer = answerOf(co_await client->roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(t.roomOid));
      }
      traceBedExit(t, "openapi", on, requestData, answer);
    } else {
      co_return failure("Alert type not supported for OpenAPI", params.room, type);
    }
    co_return evaluate(answer, params);
  } catch (const std::exception& e) {
    error = e.what();
  }
  co_return failure("OpenAPI error: " + error, params.room, type);
}

}  // namespace

base::async::Task<UpdateDetectionSettingsResult> UpdateDetectionSettingsUseCase::execute(
    UpdateDetectionSettingsParams params) {
  auto& log = Logger::instance();
  SettingsTarget target;
  ApiType type = ApiType::unknown;
  {
    // Read what the request needs, then let the room go: it is not kept alive by the request.
    auto room = params.room.lock();
    if (!room)
      co_return UpdateDetectionSettingsResult{.success = false, .error = "Room not available", .isEnabled = false};
    target.roomOid = room->roomOid().value_or("");
    target.url = room->apiInstanceUrl().value_or("");
    if (auto set = room->roomset()) target.organizationLabel = set->organizationLabel();
    type = room->apiInstanceType();
  }
  log.useCase("Executing UpdateDetectionSettingsUseCase for " + params.alertType.toString() + " on room " +
              target.roomOid);
  std::string error;
  try {
    if (type == ApiType::openAPI) {
      log.useCase("Using OpenAPI for room " + target.roomOid);
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(target.url);
      auto result = co_await handleOpenApi(params, target, std::move(client));
      co_return result;
    }
    if (type == ApiType::ulvicore) {
      log.useCase("Using UlviCore for room " + target.roomOid);
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(target.url);
      auto result = co_await handleUlviCore(params, target, std::move(client));
      co_return result;
    }
    log.useCase("Unsupported API type: " + std::string(toString(type)));
    co_return failure("Unsupported API type", params.room, params.alertType);
  } catch (const std::exception& e) {
    error = e.what();
  }
  log.useCase("Error in UpdateDetectionSettingsUseCase: " + error);
  co_return failure("Error updating detection settings: " + error, params.room, params.alertType);
}

}  // namespace ulvi::usecase
