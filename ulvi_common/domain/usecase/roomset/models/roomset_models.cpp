#include "ulvi_common/domain/usecase/roomset/models/roomset_models.h"

#include <stdexcept>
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

// The fields both converters of the update send.
template <class Request, class Location>
Request updateRequest(const RoomsetUpdateData& d, Location (LocationData::*convert)() const) {
  Request r;
  r.oid = d.oid;
  r.label = d.label;
  if (d.location) r.location = ((*d.location).*convert)();
  r.featureFallEnabled = d.featureFallEnabled;
  r.featureBedexitEnabled = d.featureBedexitEnabled;
  r.featureLongTermMissingEnabled = d.featureLongTermMissingEnabled;
  r.featureNoBedReturnEnabled = d.featureNoBedReturnEnabled;
  r.featureWanderingEnabled = d.featureWanderingEnabled;
  r.featureCloseFollowUpEnabled = d.featureCloseFollowUpEnabled;
  r.featureWeeklyReportEnabled = d.featureWeeklyReportEnabled;
  r.featureMonthlyReportEnabled = d.featureMonthlyReportEnabled;
  r.featureYearlyReportEnabled = d.featureYearlyReportEnabled;
  r.weeklyReportDayOfWeek = d.weeklyReportDayOfWeek;
  r.timezone = d.timezone;
  r.organizationLabel = d.organizationLabel;
  r.authorizedUserOIDList = d.authorizedUserOIDList;
  return r;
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
  openapi::PutRoomsetCreateRequest r;
  r.label = label;
  if (location) r.location = location->toOpenapiLocation();
  r.featureBedexitEnabled = featureBedexitEnabled;
  r.featureLongTermMissingEnabled = featureLongTermMissingEnabled;
  r.featureCloseFollowUpEnabled = featureCloseFollowUpEnabled;
  r.timezone = timezone;
  r.organizationLabel = organizationLabel;
  return r;
}

ulvicore::PutRoomsetCreateRequest RoomsetCreateData::toUlvicoreRequest() const {
  ulvicore::PutRoomsetCreateRequest r;
  r.label = label;
  if (location) r.location = location->toUlvicoreLocation();
  r.featureBedexitEnabled = featureBedexitEnabled;
  r.featureLongTermMissingEnabled = featureLongTermMissingEnabled;
  r.featureCloseFollowUpEnabled = featureCloseFollowUpEnabled;
  r.featureCloseFollowUpAlways = featureCloseFollowUpAlways;
  r.timezone = timezone;
  r.organizationLabel = organizationLabel;
  return r;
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
        d.oid = r.oid;
        d.label = r.label;
        if (r.location) d.location = LocationData{.building = r.location->building, .level = r.location->level};
        d.featureFallEnabled = r.featureFallEnabled;
        d.featureBedexitEnabled = r.featureBedexitEnabled;
        d.featureLongTermMissingEnabled = r.featureLongTermMissingEnabled;
        d.featureNoBedReturnEnabled = r.featureNoBedReturnEnabled;
        d.featureWanderingEnabled = r.featureWanderingEnabled;
        d.featureCloseFollowUpEnabled = r.featureCloseFollowUpEnabled;
        d.featureWeeklyReportEnabled = r.featureWeeklyReportEnabled;
        d.featureMonthlyReportEnabled = r.featureMonthlyReportEnabled;
        d.featureYearlyReportEnabled = r.featureYearlyReportEnabled;
        d.weeklyReportDayOfWeek = r.weeklyReportDayOfWeek;
        d.timezone = r.timezone;
        d.organizationLabel = r.organizationLabel;
        d.authorizedUserOIDList = r.authorizedUserOIDList;
        if constexpr (requires { r.migrationId; }) d.migrationId = r.migrationId;
        if constexpr (requires { r.isReadyForMigration; }) d.isReadyForMigration = r.isReadyForMigration;
      },
      *best);
  d.featureCloseFollowUpAlways = roomset.featFollowUpAlways();
  d.featureCloseFollowUpWindowMinutes = roomset.featFollowUpWindowMinutes();
  return d;
}

openapi::PutRoomsetCreateRequest RoomsetUpdateData::toOpenapiRequest() const {
  auto r = updateRequest<openapi::PutRoomsetCreateRequest>(*this, &LocationData::toOpenapiLocation);
  r.isReadyForMigration = isReadyForMigration;
  return r;
}

ulvicore::PutRoomsetCreateRequest RoomsetUpdateData::toUlvicoreRequest() const {
  auto r = updateRequest<ulvicore::PutRoomsetCreateRequest>(*this, &LocationData::toUlvicoreLocation);
  r.featureCloseFollowUpAlways = featureCloseFollowUpAlways;
  r.featureCloseFollowUpWindowMinutes = featureCloseFollowUpWindowMinutes;
  r.migrationId = migrationId;
  return r;
}

Json RoomsetUpdateData::toJson() const {
  Json j = Json::object();
  put(j, "oid", oid);
  put(j, "label", label);
  if (location) j["location"] = location->toJson();
  put(j, "featureFallEnabled", featureFallEnabled);
  put(j, "featureBedexitEnabled", featureBedexitEnabled);
  put(j, "featureLongTermMissingEnabled", featureLongTermMissingEnabled);
  put(j, "featureNoBedReturnEnabled", featureNoBedReturnEnabled);
  put(j, "featureWanderingEnabled", featureWanderingEnabled);
  put(j, "featureCloseFollowUpEnabled", featureCloseFollowUpEnabled);
  put(j, "featureCloseFollowUpAlways", featureCloseFollowUpAlways);
  j["featureCloseFollowUpWindowMinutes"] = featureCloseFollowUpWindowMinutes;
  put(j, "featureWeeklyReportEnabled", featureWeeklyReportEnabled);
  put(j, "featureMonthlyReportEnabled", featureMonthlyReportEnabled);
  put(j, "featureYearlyReportEnabled", featureYearlyReportEnabled);
  put(j, "weeklyReportDayOfWeek", weeklyReportDayOfWeek);
  put(j, "timezone", timezone);
  put(j, "organizationLabel", organizationLabel);
  put(j, "authorizedUserOIDList", authorizedUserOIDList);
  put(j, "migrationId", migrationId);
  put(j, "isReadyForMigration", isReadyForMigration);
  return j;
}

std::string RoomsetUpdateData::toString() const {
  return "RoomsetUpdateData(oid: " + text(oid) + ", label: " + text(label) + ", location: " + text(location) +
         ", featureFallEnabled: " + text(featureFallEnabled) +
         ", featureBedexitEnabled: " + text(featureBedexitEnabled) +
         ", featureLongTermMissingEnabled: " + text(featureLongTermMissingEnabled) +
         ", featureNoBedReturnEnabled: " + text(featureNoBedReturnEnabled) +
         ", featureWanderingEnabled: " + text(featureWanderingEnabled) +
         ", featureCloseFollowUpEnabled: " + text(featureCloseFollowUpEnabled) +
         ", featureCloseFollowUpAlways: " + text(featureCloseFollowUpAlways) +
         ", featureCloseFollowUpWindowMinutes: " + std::to_string(featureCloseFollowUpWindowMinutes) +
         ", featureWeeklyReportEnabled: " + text(featureWeeklyReportEnabled) +
         ", featureMonthlyReportEnabled: " + text(featureMonthlyReportEnabled) +
         ", featureYearlyReportEnabled: " + text(featureYearlyReportEnabled) +
         ", weeklyReportDayOfWeek: " + text(weeklyReportDayOfWeek) + ", timezone: " + text(timezone) +
         ", organizationLabel: " + text(organizationLabel) + ", authorizedUserOIDList: " + text(authorizedUserOIDList) +
         ", roomList: null" + ", migrationId: " + text(migrationId) +
         ", isReadyForMigration: " + text(isReadyForMigration) + ")";
}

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
