#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

#include <exception>
#include <string>
#include <variant>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

std::string inQuotes(const std::optional<std::string>& v) { return "\"" + v.value_or("null") + "\""; }

template <class Text>
Text serverText(const RoomUpdateMultilingualSpokenTextOverride& o) {
  Text t;
  t.fr = o.fr;
  t.nl = o.nl;
  t.en = o.en;
  t.de = o.de;
  return t;
}

template <class Record>
Record applied(Record record, const RoomUpdateData& data, const ObservableRoom& room) {
  auto& log = Logger::instance();
  using Changes = typename Record::Changes;
  if (data.label) {
    log.useCase("🔧 Updating room label from " + inQuotes(record.label) + " to " + inQuotes(data.label));
    log.useCase("🔧 Room version before update: " +
                (record.version ? std::to_string(*record.version) : std::string("null")));
    record = record.copyWith(Changes{.label = data.label});
    log.useCase("🔧 New room version after copyWith: " +
                (record.version ? std::to_string(*record.version) : std::string("null")));
  }
  if (data.externalID) record = record.copyWith(Changes{.externalID = data.externalID});
  if (data.dashboardPosition) {
    log.debug("💾 REORDERING CACHE UPDATE: Room " + inQuotes(room.label()) + " cache position -> " +
              std::to_string(*data.dashboardPosition));
    record = record.copyWith(Changes{.dashboardPosition = data.dashboardPosition});
  }
  if (data.spokenTextOverride) {
    using Text = typename decltype(record.spokenTextOverride)::value_type;
    record = record.copyWith(Changes{.spokenTextOverride = serverText<Text>(*data.spokenTextOverride)});
  }
  return record;
}

void updateRoomCache(const RoomUpdateData& data, const std::shared_ptr<CurrentOrganizationInterface>& fleet) {
  ObservableRoom& room = *data.room;
  const BestRoom best = room.getBest();
  if (best.room && best.key) {
    RoomSource updated = std::visit([&](const auto& r) -> RoomSource { return applied(r, data, room); }, *best.room);
    room.SourceDTO_Rooms().set(*best.key, std::move(updated));
  }
  // Re-announce the care unit's rooms so that lists of it rebuild.
  auto org = fleet ? fleet->currentOrganization() : nullptr;
  if (!org) return;
  for (const auto& roomset : org->roomSets()->toVector()) {
    auto rooms = roomset->rooms();
    if (!rooms->contains(data.room)) continue;
    auto copy = rooms->toVector();
    base::rx::action("UpdateRoomUseCase._updateRoomCache", [&] {
      rooms->clear();
      rooms->addAll(copy);
    });
    return;
  }
}

}  // namespace

base::async::Task<RoomUpdateResult> UpdateRoomUseCase::execute(RoomUpdateData data) {
  auto attempt = this->attempt(std::move(data));
  RoomUpdateResult result = co_await std::move(attempt);
  if (!result.success && result.why) ErrorDisplayService::showRequestFailureStatic(*result.why);
  co_return result;
}

base::async::Task<RoomUpdateResult> UpdateRoomUseCase::attempt(RoomUpdateData data) {
  auto& log = Logger::instance();
  std::string error;
  std::exception_ptr failure;
  try {
    if (!data.room) throw UseCaseException("no room");
    ObservableRoom& room = *data.room;
    if (data.dashboardPosition) {
      log.debug("🔄 REORDERING API CALL: Room " + inQuotes(room.label()) + " (" + room.oid().value_or("null") +
                ") -> position " + std::to_string(*data.dashboardPosition));
    }
    int status = 0;
    std::string body;
    {
      const ApiType type = room.apiInstanceType();
      const std::string url = room.apiInstanceUrl().value_or("");
      if (type == ApiType::unknown) throw UseCaseException("room has no server type");
      if (!data.targetOid()) throw UseCaseException("room has no identifier");
      if (type == ApiType::ulvicore) {
        auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(url);
        auto answer = co_await client->roomPost(data.toUlvicoreRequest());
        status = answer.statusCode();
        body = answer.bodyString;
      } else {
        auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(url);
        auto answer = co_await client->roomPost(data.toOpenapiRequest());
        status = answer.statusCode();
        body = answer.bodyString;
      }
    }
    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      if (data.dashboardPosition) {
        log.debug("✅ REORDERING API SUCCESS: Room " + inQuotes(room.label()) + " position updated to " +
                  std::to_string(*data.dashboardPosition));
      }
      updateRoomCache(data, fleet_);
      co_return RoomUpdateResult::succeeded(status);
    }
    auto refused = RoomUpdateResult::failure("API returned status " + std::to_string(status), status);
    refused.why = RequestFailure::ofAnswer(status, body);
    co_return refused;
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
    failure = std::current_exception();
  }
  auto failed = RoomUpdateResult::failure("Error updating room: " + error);
  failed.why = RequestFailure::of(failure);
  co_return failed;
}

}  // namespace ulvi::usecase
