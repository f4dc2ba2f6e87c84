#include "ulvi_common/domain/usecase/roomset/models/roomset_models.h"

#include <stdexcept>
#include <string_view>
#include <variant>

#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

template <class T>
void put(Json& j, const char* key, const std::optional<T>& v) {
  if (v) j[key] = *v;
}

template <class T>
std::string text(const std::optional<T>& v) {
  if (!v) return "null";
  if constexpr (std::is_same_v<T, std::string>) {
    return *v;
  } else if constexpr (std::is_same_v<T, bool>) {
    return *v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return Json(*v).dump();
  } else if constexpr (std::is_same_v<T, LocationData>) {
    return v->toString();
  } else {
    return std::to_string(*v);
  }
}

// An update's member from, and into, a record's member of the same name.
template <class T>
void take(std::optional<T>& to, const std::optional<T>& from) {
  to = from;
}
template <class T>
void take(std::optional<T>& to, const T& from) {
  to = from;
}
void take(std::int64_t& to, const std::optional<std::int64_t>& from) {
  if (from) to = *from;
}
template <class L>
void take(std::optional<LocationData>& to, const std::optional<L>& from) {
  if (from) to = LocationData{.building = from->building, .level = from->level};
}

template <class T>
void give(std::optional<T>& to, const std::optional<T>& from) {
  to = from;
}
void give(std::optional<std::int64_t>& to, std::int64_t from) { to = from; }
template <class L>
void give(std::optional<L>& to, const std::optional<LocationData>& from) {
  if (from) to = L{.building = from->building, .level = from->level};
}

void put(Json& j, const char* key, const std::optional<LocationData>& v) {
  if (v) j[key] = v->toJson();
}
void put(Json& j, const char* key, std::int64_t v) { j[key] = v; }

std::string text(std::int64_t v) { return std::to_string(v); }

// What the add-care-unit screens set, into the request of a generation (the core one also takes "always").
template <class Request>
Request createRequest(const RoomsetCreateData& d) {
  Request to;
  to.label = d.label;
  give(to.location, d.location);
  to.featureBedexitEnabled = d.featureBedexitEnabled;
  to.featureLongTermMissingEnabled = d.featureLongTermMissingEnabled;
  to.featureCloseFollowUpEnabled = d.featureCloseFollowUpEnabled;
  if constexpr (requires { to.featureCloseFollowUpAlways; })
    to.featureCloseFollowUpAlways = d.featureCloseFollowUpAlways;
  to.timezone = d.timezone;
  to.organizationLabel = d.organizationLabel;
  return to;
}

// Every member the request of a generation has, as the update holds it.
template <class Request>
Request updateRequest(const RoomsetUpdateData& d) {
  Request to;
#define ULVI_ROOMSET_UPDATE_GIVE(Type, name, initial) \
  if constexpr (requires { to.name; }) give(to.name, d.name);
  ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_GIVE, ULVI_ROOMSET_UPDATE_GIVE)
  return to;
}

// The held record with the update's settings its changes can carry.
template <class Request>
Request patchedRequest(const RoomsetUpdateData& d, const Request& held) {
  typename Request::Changes to;
#define ULVI_ROOMSET_UPDATE_SKIP(Type, name, initial)
  ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_GIVE, ULVI_ROOMSET_UPDATE_SKIP)
  return held.copyWith(std::move(to));
}

}  // namespace

Json LocationData::toJson() const {
  Json j = Json::object();
  put(j, "building", building);
  put(j, "level", level);
  return j;
}

std::string LocationData::toString() const {
  return "LocationData(building: " + text(building) + ", level: " + text(level) + ")";
}

openapi::PutRoomsetCreateRequest RoomsetCreateData::toOpenapiRequest() const {
  return createRequest<openapi::PutRoomsetCreateRequest>(*this);
}

ulvicore::PutRoomsetCreateRequest RoomsetCreateData::toUlvicoreRequest() const {
  return createRequest<ulvicore::PutRoomsetCreateRequest>(*this);
}

Json RoomsetCreateData::toJson() const {
  Json j = Json::object();
  put(j, "oid", oid);
  j["label"] = label;
  if (location) j["location"] = location->toJson();
  put(j, "featureFallEnabled", featureFallEnabled);
  put(j, "featureBedexitEnabled", featureBedexitEnabled);
  put(j, "featureLongTermMissingEnabled", featureLongTermMissingEnabled);
  put(j, "featureNoBedReturnEnabled", featureNoBedReturnEnabled);
  put(j, "featureWanderingEnabled", featureWanderingEnabled);
  put(j, "featureCloseFollowUpEnabled", featureCloseFollowUpEnabled);
  put(j, "featureCloseFollowUpAlways", featureCloseFollowUpAlways);
  put(j, "featureCloseFollowUpWindowMinutes", featureCloseFollowUpWindowMinutes);
  put(j, "featureWeeklyReportEnabled", featureWeeklyReportEnabled);
  put(j, "featureMonthlyReportEnabled", featureMonthlyReportEnabled);
  put(j, "featureYearlyReportEnabled", featureYearlyReportEnabled);
  put(j, "weeklyReportDayOfWeek", weeklyReportDayOfWeek);
  put(j, "timezone", timezone);
  j["organizationLabel"] = organizationLabel;
  put(j, "authorizedUserOIDList", authorizedUserOIDList);
  put(j, "roomList", roomList);
  put(j, "migrationId", migrationId);
  put(j, "isReadyForMigration", isReadyForMigration);
  put(j, "externalId", externalId);
  return j;
}

std::string RoomsetCreateData::toString() const {
  return "RoomsetCreateData(oid: " + text(oid) + ", label: " + label + ", location: " + text(location) +
         ", featureBedexitEnabled: " + text(featureBedexitEnabled) +
         ", featureLongTermMissingEnabled: " + text(featureLongTermMissingEnabled) +
         ", featureCloseFollowUpEnabled: " + text(featureCloseFollowUpEnabled) +
         ", featureCloseFollowUpAlways: " + text(featureCloseFollowUpAlways) + ", timezone: " + text(timezone) +
         ", organizationLabel: " + organizationLabel + ")";
}

RoomsetUpdateData RoomsetUpdateData::fromObservableRoomset(const ObservableRoomset& roomset) {
  const auto best = roomset.getBest();
  if (!best) throw std::runtime_error("No roomset data available");
  RoomsetUpdateData d;
  std::visit(
      [&](const auto& r) {
#define ULVI_ROOMSET_UPDATE_TAKE(Type, name, initial) \
  if constexpr (requires { r.name; }) take(d.name, r.name);
        ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_TAKE, ULVI_ROOMSET_UPDATE_TAKE)
      },
      *best);
  d.featureCloseFollowUpAlways = roomset.featFollowUpAlways();
  d.featureCloseFollowUpWindowMinutes = roomset.featFollowUpWindowMinutes();
  return d;
}

openapi::PutRoomsetCreateRequest RoomsetUpdateData::toOpenapiRequest() const {
  return updateRequest<openapi::PutRoomsetCreateRequest>(*this);
}

ulvicore::PutRoomsetCreateRequest RoomsetUpdateData::toUlvicoreRequest() const {
  return updateRequest<ulvicore::PutRoomsetCreateRequest>(*this);
}

openapi::PutRoomsetCreateRequest RoomsetUpdateData::patched(const openapi::PutRoomsetCreateRequest& held) const {
  return patchedRequest(*this, held);
}

ulvicore::PutRoomsetCreateRequest RoomsetUpdateData::patched(const ulvicore::PutRoomsetCreateRequest& held) const {
  return patchedRequest(*this, held);
}

Json RoomsetUpdateData::toJson() const {
  Json j = Json::object();
#define ULVI_ROOMSET_UPDATE_PUT(Type, name, initial) put(j, #name, name);
  ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_PUT, ULVI_ROOMSET_UPDATE_PUT)
  return j;
}

std::string RoomsetUpdateData::toString() const {
  std::string out = "RoomsetUpdateData(";
  const char* separator = "";
  // The text form has always named the room list, which an update never carries.
#define ULVI_ROOMSET_UPDATE_TEXT(Type, name, initial)                      \
  if (std::string_view(#name) == "migrationId") out += ", roomList: null"; \
  out += separator + std::string(#name ": ") + text(name);                 \
  separator = ", ";
  ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_TEXT, ULVI_ROOMSET_UPDATE_TEXT)
  return out + ")";
}

#undef ULVI_ROOMSET_UPDATE_GIVE
#undef ULVI_ROOMSET_UPDATE_SKIP
#undef ULVI_ROOMSET_UPDATE_TAKE
#undef ULVI_ROOMSET_UPDATE_PUT
#undef ULVI_ROOMSET_UPDATE_TEXT

Json RoomsetCreateResult::toJson() const {
  Json j = {{"success", success}};
  put(j, "message", message);
  put(j, "responseData", responseData);
  return j;
}

std::string RoomsetCreateResult::toString() const {
  return "RoomsetCreateResult(success: " + std::string(success ? "true" : "false") + ", message: " + text(message) +
         ", roomset: " + (roomset ? roomset->oid() : std::string("null")) + ", responseData: " + text(responseData) +
         ")";
}

Json RoomsetUpdateResult::toJson() const {
  Json j = {{"success", success}, {"message", message}};
  if (responseData) j["responseData"] = *responseData;
  return j;
}

std::string RoomsetUpdateResult::toString() const {
  return "RoomsetUpdateResult(success: " + std::string(success ? "true" : "false") + ", message: " + message +
         ", responseData: " + (responseData ? responseData->dump() : std::string("null")) + ")";
}

Json RoomsetDeleteResult::toJson() const {
  Json j = {{"success", success}};
  put(j, "message", message);
  put(j, "responseData", responseData);
  return j;
}

std::string RoomsetDeleteResult::toString() const {
  return "RoomsetDeleteResult(success: " + std::string(success ? "true" : "false") + ", message: " + text(message) +
         ", responseData: " + text(responseData) + ")";
}

}  // namespace ulvi::usecase
