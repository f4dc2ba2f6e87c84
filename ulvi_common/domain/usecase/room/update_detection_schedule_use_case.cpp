/*
 * Saves the schedule of one detection of a room on the server the room belongs to. execute locks
 * the room, copies out what the request needs, releases it and then picks a handler by server
 * generation. The core server takes the schedule as one JSON text for three alert types, while the
 * open API server takes plain time ranges for bed exit only. Each handler traces the request
 * before sending and again with the answer, and standard exceptions are turned into failure
 * results.
 */
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <utility>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/api_tracer.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::usecase {

using base::json::Json;

// A single item that is always on makes the whole schedule always on, and the other items are then
// not sent. An empty schedule is not always on: it gives alwaysEnabled false with an empty items
// array, which is distinct from the null used when always on.
std::string scheduleContent(const std::vector<TimescheduleItem>& schedule) {
  const bool always =
      std::any_of(schedule.begin(), schedule.end(), [](const TimescheduleItem& i) { return i.checkIfAlwaysOn(); });
  Json content = Json::object();
  content["alwaysEnabled"] = always;
  if (always) {
    content["items"] = nullptr;
  } else {
    Json items = Json::array();
    for (const auto& item : schedule) items.push_back(item.toJson());
    content["items"] = std::move(items);
  }
  return base::json::dumpJson(content);
}

namespace {

// Plain copies of the room's values, so the handlers can go on after the room itself has been
// released.
struct ScheduleTarget {
  std::string roomOid;
  std::string url;
  std::optional<std::string> organizationLabel;
};

// Only these two codes count as saved; another 2xx code such as 201 is reported as a failure.
bool okStatus(int status) { return status == 200 || status == 204; }

// The open API server takes ranges without days: an item limited to some days would be sent as an
// every-day range, so such a schedule is refused instead.
bool everyDay(const TimescheduleItem& item) {
  if (item.everyday) return true;
  // The set drops repeated days, so seven entries with one day listed twice give a size of 6 and
  // do not count as every day.
  const std::set<std::string> days(item.days.begin(), item.days.end());
  return days.size() == 7;
}

// Called twice for each request: without a status before sending, and with status and body after
// the answer.
void trace(const ScheduleTarget& t, const std::string& apiType, const std::string& endpoint, Json requestData,
           std::optional<int> status, std::optional<Json> body) {
  ApiCallTrace call;
  call.apiType = apiType;
  call.endpoint = endpoint;
  call.operation = "update_detection_schedule";
  call.requestData = std::move(requestData);
  call.organizationLabel = t.organizationLabel;
  call.roomOid = t.roomOid;
  call.timestamp = base::sys::Clock::current().now();
  // Before the answer there is no status, so the status, error and response fields are left as
  // they were created.
  if (status) {
    call.statusCode = *status;
    if (!okStatus(*status)) call.errorMessage = "API returned " + std::to_string(*status);
    if (body) call.responseData = Json{{"body", body->dump()}};
  }
  ApiTracer::instance().traceApiCall(std::move(call));
}

// The answer body is either a record with toJson or already JSON. The compile-time branch is
// needed because the unused one would not compile for the other kind. An answer without a decoded
// body gives nullopt, and its trace then has no response data.
template <class R>
std::optional<Json> decoded(const R& r) {
  if constexpr (requires { r.body->toJson(); }) {
    if (r.body) return r.body->toJson();
  } else {
    if (r.body) return *r.body;
  }
  return std::nullopt;
}

// Parameters and target are taken by value, so they live in the coroutine across the awaits and
// are still there for the error trace at the end.
base::async::Task<UpdateDetectionScheduleResult> handleUlviCore(UpdateDetectionScheduleParams params,
                                                                ScheduleTarget t) {
  const AlertType type = params.alertType;
  std::string error;
  try {
    if (t.roomOid.empty() || t.url.empty())
      co_return UpdateDetectionScheduleResult::failure("Room OID or API URL not available");
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(t.url);
    const std::string content = scheduleContent(params.schedule);
    const std::string room = "/room/" + t.roomOid;
    // No bed return and long-term missing share the body type and the flow; they differ in
    // endpoint, client call and message texts.
    if (type == AlertType::noBedReturn || type == AlertType::longTermMissing) {
      const bool nbr = type == AlertType::noBedReturn;
      // Checked before tracing and sending, so a missing threshold leaves no trace and reaches no
      // server.
      if (!params.threshold)
        co_return UpdateDetectionScheduleResult::failure(nbr ? "Threshold is required for NBR"
                                                             : "Threshold is required for LTM");
      ulvicore::PostTimeRangesAndThresholdRequest body;
      // Both kinds send their threshold in this field, no bed return included.
      body.longTermMissingDurationThreshold = *params.threshold;
      body.scheduleBuilderContent = content;
      const std::string endpoint = room + (nbr ? "/sensor/settings/no-bed-return-time-ranges"
                                               : "/sensor/settings/long-term-missing-time-ranges");
      // Traced before the await, so the attempt is recorded even when the call throws.
      trace(t, "ulvicore", endpoint, body.toJson(), std::nullopt, std::nullopt);
      rest::Response<ulvicore::ULVIResponseBoolean> answer;
      if (nbr) {
        answer = co_await client->roomRoomOidSensorSettingsNoBedReturnTimeRangesPost(t.roomOid, body);
      } else {
        answer = co_await client->roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(t.roomOid, body);
      }
      trace(t, "ulvicore", endpoint, body.toJson(), answer.statusCode(), decoded(answer));
      if (okStatus(answer.statusCode())) co_return UpdateDetectionScheduleResult::succeeded();
      co_return UpdateDetectionScheduleResult::failure(
          std::string(nbr ? "Failed to update NBR schedule: " : "Failed to update LTM schedule: ") +
          std::to_string(answer.statusCode()));
    }
    if (type == AlertType::bedExit) {
      ulvicore::PostScheduleRequest body;
      // Bed exit has no duration, so a threshold in the parameters is ignored here.
      body.scheduleBuilderContent = content;
      smartPrint("[SCHED_DEBUG] USE_CASE bed exit schedule: " + content + " (" +
                 std::to_string(params.schedule.size()) + " items)");
      const std::string endpoint = room + "/sensor/settings/bed-exit-time-ranges";
      trace(t, "ulvicore", endpoint, body.toJson(), std::nullopt, std::nullopt);
      smartPrint("[SCHED_DEBUG] USE_CASE request: " + body.toJson().dump());
      auto answer = co_await client->roomRoomOidSensorSettingsBedExitTimeRangesPost(t.roomOid, body);
      smartPrint("[SCHED_DEBUG] USE_CASE answer: " + std::to_string(answer.statusCode()) + " " + answer.bodyString);
      trace(t, "ulvicore", endpoint, body.toJson(), answer.statusCode(), decoded(answer));
      if (okStatus(answer.statusCode())) co_return UpdateDetectionScheduleResult::succeeded();
      co_return UpdateDetectionScheduleResult::failure("Failed to update bed exit schedule: " +
                                                       std::to_string(answer.statusCode()));
    }
    co_return UpdateDetectionScheduleResult::failure("Alert type not supported for UlviCore");
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Reached only after an exception. The trace is built from the parameters rather than from a
  // request body, because the exception may have come before a body existed.
  Json items = Json::array();
  for (const auto& item : params.schedule) items.push_back(item.toJson());
  Json requestData{{"alertType", type.toString()}, {"schedule", std::move(items)}};
  // The key is always present; a missing threshold is recorded as null.
  requestData["threshold"] = params.threshold ? Json(*params.threshold) : Json();
  ApiCallTrace call;
  call.apiType = "ulvicore";
  call.endpoint = "/error";
  call.errorMessage = error;
  call.operation = "update_detection_schedule";
  call.organizationLabel = t.organizationLabel;
  call.requestData = std::move(requestData);
  call.roomOid = t.roomOid;
  // Set locally to mark the failed call; no server returned this status.
  call.statusCode = 500;
  call.timestamp = base::sys::Clock::current().now();
  ApiTracer::instance().traceApiCall(std::move(call));
  co_return UpdateDetectionScheduleResult::failure("UlviCore error: " + error);
}

// Bed exit for the open API server, with the same trace-send-trace order as the core handler. An
// exception here gives a failure result without an additional error trace.
base::async::Task<UpdateDetectionScheduleResult> bedExitOpenApi(UpdateDetectionScheduleParams params,
                                                                ScheduleTarget t) {
  std::string error;
  try {
    if (t.roomOid.empty() || t.url.empty())
      co_return UpdateDetectionScheduleResult::failure("Room OID or API URL not available");
    // An empty schedule passes this check and is sent as an empty list of ranges. One item limited
    // to some days refuses the whole schedule, so nothing is saved in part.
    if (!std::all_of(params.schedule.begin(), params.schedule.end(), everyDay)) {
      co_return UpdateDetectionScheduleResult::failure(
          "Bed exit schedules limited to some days are not supported by OpenAPI");
    }
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(t.url);
    openapi::PostScheduleRequest body;
    for (const auto& item : params.schedule) {
      // Only the start and end times are copied; the check above makes sure that no limit to
      // certain days is lost here.
      body.bedExitTimeRanges.push_back({.startHourLocalTime = item.start_hour,
                                        .startMinuteLocalTime = item.start_minute,
                                        .endHourLocalTime = item.end_hour,
                                        .endMinuteLocalTime = item.end_minute});
    }
    const std::string endpoint = "/room/" + t.roomOid + "/sensor-settings/bed-exit-time-ranges";
    trace(t, "openapi", endpoint, body.toJson(), std::nullopt, std::nullopt);
    auto answer = co_await client->roomRoomOidSensorSettingsBedExitTimeRangesPost(t.roomOid, body);
    trace(t, "openapi", endpoint, body.toJson(), answer.statusCode(), decoded(answer));
    if (okStatus(answer.statusCode())) co_return UpdateDetectionScheduleResult::succeeded();
    co_return UpdateDetectionScheduleResult::failure("Failed to update bed exit schedule: " +
                                                     std::to_string(answer.statusCode()));
  } catch (const std::exception& e) {
    error = e.what();
  }
  co_return UpdateDetectionScheduleResult::failure("Error updating bed exit schedule: " + error);
}

}  // namespace

base::async::Task<UpdateDetectionScheduleResult> UpdateDetectionScheduleUseCase::execute(
    UpdateDetectionScheduleParams params) {
  std::string error;
  try {
    ScheduleTarget target;
    ApiType type = ApiType::unknown;
    {
      // The lock lasts only for this block, so the use case does not keep the room alive during
      // the request. A room that is already gone is a failure result, not an exception.
      auto room = params.room.lock();
      if (!room) co_return UpdateDetectionScheduleResult::failure("Room not available");
      // A missing identifier or address becomes an empty text, which the handlers refuse before
      // they send anything.
      target.roomOid = room->roomOid().value_or("");
      target.url = room->apiInstanceUrl().value_or("");
      if (auto set = room->roomset()) target.organizationLabel = set->organizationLabel();
      type = room->apiInstanceType();
    }
    if (type == ApiType::ulvicore) {
      auto result = co_await handleUlviCore(params, target);
      co_return result;
    }
    if (type == ApiType::openAPI) {
      // Refused before the handler is called, since it handles bed exit only and does not look at
      // the alert type.
      if (params.alertType != AlertType::bedExit) {
        co_return UpdateDetectionScheduleResult::failure("Alert type not supported for OpenAPI");
      }
      auto result = co_await bedExitOpenApi(params, target);
      co_return result;
    }
    co_return UpdateDetectionScheduleResult::failure("Unsupported API type");
  } catch (const std::exception& e) {
    // Catches what is thrown while the room is read; the handlers already turn standard exceptions
    // from their own requests into results.
    error = e.what();
  }
  co_return UpdateDetectionScheduleResult::failure("Error updating detection schedule: " + error);
}

}  // namespace ulvi::usecase
