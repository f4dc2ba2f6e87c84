#include "ulvi_common/domain/usecase/room/update_follow_up_enabled_use_case.h"

#include <exception>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

void updateCache(const UpdateFollowUpEnabledParams& params) {
  auto cache = params.cache.lock();
  if (!cache) {
    Logger::instance().useCase("Room released during the follow-up request; local update skipped");
    return;
  }
  const RoomSource* held = cache->get(params.cacheKey);
  if (!held) return;
  if (const auto* core = std::get_if<ulvicore::Room>(held)) {
    if (!core->sensor || !core->sensor->settings) return;
    auto settings = core->sensor->settings->copyWith({.enableFollowUp = params.enabled});
    auto sensor = core->sensor->copyWith({.settings = std::move(settings)});
    cache->set(params.cacheKey, core->copyWith({.sensor = std::move(sensor)}));
  } else if (const auto* open = std::get_if<openapi::Room>(held)) {
    if (!open->sensor || !open->sensor->settings) return;
    cache->set(params.cacheKey, open->copyWithSensorSettings({.enableFollowUp = params.enabled}));
  }
}

std::string bodyText(const std::optional<base::json::Json>& body) { return body ? body->dump() : "null"; }
template <class T>
std::string bodyText(const std::optional<T>& body) {
  return body ? body->toString() : "null";
}

}  // namespace

base::async::Task<bool> UpdateFollowUpEnabledUseCase::execute(UpdateFollowUpEnabledParams params) {
  auto& log = Logger::instance();
  log.useCase("Updating followup enabled - apiType: " + std::string(toString(params.apiType)) +
              ", apiInstanceUrl: " + params.apiInstanceUrl + ", roomOid: " + params.roomOid +
              ", enabled: " + (params.enabled ? "true" : "false"));
  std::string error;
  try {
    int status = 0;
    if (params.apiType == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.apiInstanceUrl);
      rest::Response<ulvicore::ULVIResponseBoolean> answer;
      if (params.enabled) {
        answer = co_await client->roomRoomOidSensorSettingsEnableFollowUpOnPost(params.roomOid);
      } else {
        answer = co_await client->roomRoomOidSensorSettingsEnableFollowUpOffPost(params.roomOid);
      }
      status = answer.statusCode();
      log.useCase("UlviCore response - body: " + bodyText(answer.body) + ", error: " + answer.error.value_or("null") +
                  ", statusCode: " + std::to_string(status));
    } else {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(params.apiInstanceUrl);
      rest::Response<base::json::Json> answer;
      if (params.enabled) {
        answer = co_await client->roomRoomOidSensorSettingsEnableFollowUpOnPost(params.roomOid);
      } else {
        answer = co_await client->roomRoomOidSensorSettingsEnableFollowUpOffPost(params.roomOid);
      }
      status = answer.statusCode();
      log.useCase("OpenAPI response - body: " + bodyText(answer.body) + ", error: " + answer.error.value_or("null") +
                  ", statusCode: " + std::to_string(status));
    }
    if (!ErrorHandlingMixin::isSuccessStatus(status)) co_return false;
    updateCache(params);
    co_return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The caller gets false rather than an exception: its own handling only knows false.
  log.useCaseError("Error updating followup enabled", LogError(error));
  co_return false;
}

}  // namespace ulvi::usecase
