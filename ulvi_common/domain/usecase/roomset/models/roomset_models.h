#pragma once

// The data and result records of the roomset (care unit) use cases, with the conversions into the roomset
// bodies of either server generation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableRoomset;
}

namespace ulvi::usecase {

struct LocationData {
  std::optional<std::string> building{};
  std::optional<std::string> level{};

  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const LocationData&, const LocationData&) = default;
};

// What the add-care-unit screens set: label, location, bed exit, long-term missing, close follow-up (and its
// "always"), time zone and organization; the other fields stay empty and are never sent.
struct RoomsetCreateData {
  std::optional<std::string> oid{};
  std::string label;
  std::optional<LocationData> location{};
  std::optional<bool> featureFallEnabled{};
  std::optional<bool> featureBedexitEnabled{};
  std::optional<bool> featureLongTermMissingEnabled{};
  std::optional<bool> featureNoBedReturnEnabled{};
  std::optional<bool> featureWanderingEnabled{};
  std::optional<bool> featureCloseFollowUpEnabled{};
  std::optional<bool> featureCloseFollowUpAlways{};
  std::optional<std::int64_t> featureCloseFollowUpWindowMinutes{};
  std::optional<bool> featureWeeklyReportEnabled{};
  std::optional<bool> featureMonthlyReportEnabled{};
  std::optional<bool> featureYearlyReportEnabled{};
  std::optional<std::int64_t> weeklyReportDayOfWeek{};
  std::optional<std::string> timezone{};
  std::string organizationLabel;
  std::optional<std::vector<std::string>> authorizedUserOIDList{};
  std::optional<std::vector<std::string>> roomList{};
  std::optional<std::string> migrationId{};
  std::optional<bool> isReadyForMigration{};
  std::optional<std::string> externalId{};

  openapi::PutRoomsetCreateRequest toOpenapiRequest() const;
  ulvicore::PutRoomsetCreateRequest toUlvicoreRequest() const;
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const RoomsetCreateData&, const RoomsetCreateData&) = default;
};

// The members of a roomset update, in the order of its JSON and text forms, each given (Type, name, initial
// value). Each is sent to the generation whose request has a member of its name, and read from a best record
// that has one. SETTING members also patch the held record after a success; SENT ones only go out: the
// identifier, and the follow-up "always" and window, which the held roomset keeps as it reads them.
#define ULVI_ROOMSET_UPDATE_MEMBERS(SETTING, SENT)                            \
  SENT(std::optional<std::string>, oid, {})                                   \
  SETTING(std::optional<std::string>, label, {})                              \
  SETTING(std::optional<LocationData>, location, {})                          \
  SETTING(std::optional<bool>, featureFallEnabled, {})                        \
  SETTING(std::optional<bool>, featureBedexitEnabled, {})                     \
  SETTING(std::optional<bool>, featureLongTermMissingEnabled, {})             \
  SETTING(std::optional<bool>, featureNoBedReturnEnabled, {})                 \
  SETTING(std::optional<bool>, featureWanderingEnabled, {})                   \
  SETTING(std::optional<bool>, featureCloseFollowUpEnabled, {})               \
  SENT(std::optional<bool>, featureCloseFollowUpAlways, {})                   \
  SENT(std::int64_t, featureCloseFollowUpWindowMinutes, {10})                 \
  SETTING(std::optional<bool>, featureWeeklyReportEnabled, {})                \
  SETTING(std::optional<bool>, featureMonthlyReportEnabled, {})               \
  SETTING(std::optional<bool>, featureYearlyReportEnabled, {})                \
  SETTING(std::optional<std::int64_t>, weeklyReportDayOfWeek, {})             \
  SETTING(std::optional<std::string>, timezone, {})                           \
  SETTING(std::optional<std::string>, organizationLabel, {})                  \
  SETTING(std::optional<std::vector<std::string>>, authorizedUserOIDList, {}) \
  SETTING(std::optional<std::string>, migrationId, {})                        \
  SETTING(std::optional<bool>, isReadyForMigration, {})

#define ULVI_ROOMSET_UPDATE_MEMBER(Type, name, initial) Type name initial;

struct RoomsetUpdateData {
  ULVI_ROOMSET_UPDATE_MEMBERS(ULVI_ROOMSET_UPDATE_MEMBER, ULVI_ROOMSET_UPDATE_MEMBER)

  // Every field from the roomset's best record; the follow-up "always" and window from the roomset's own
  // values. Throws std::runtime_error("No roomset data available") without a record.
  static RoomsetUpdateData fromObservableRoomset(const ObservableRoomset& roomset);

  openapi::PutRoomsetCreateRequest toOpenapiRequest() const;
  ulvicore::PutRoomsetCreateRequest toUlvicoreRequest() const;
  // The held record with this update's settings set; what the update does not set stays as it was.
  openapi::PutRoomsetCreateRequest patched(const openapi::PutRoomsetCreateRequest& held) const;
  ulvicore::PutRoomsetCreateRequest patched(const ulvicore::PutRoomsetCreateRequest& held) const;
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const RoomsetUpdateData&, const RoomsetUpdateData&) = default;
};

struct RoomsetCreateResult {
  bool success = false;
  std::optional<std::string> message{};
  std::shared_ptr<ObservableRoomset> roomset{};
  std::optional<std::string> responseData{};

  static RoomsetCreateResult succeeded(std::shared_ptr<ObservableRoomset> roomset) {
    return {true, std::nullopt, std::move(roomset), std::nullopt};
  }
  static RoomsetCreateResult failure(std::string message, std::optional<std::string> responseData = {}) {
    return {false, std::move(message), nullptr, std::move(responseData)};
  }
  base::json::Json toJson() const;
  std::string toString() const;
};

struct RoomsetUpdateResult {
  bool success = false;
  std::string message;
  std::optional<base::json::Json> responseData{};
  // Set on every failure: why, for the one message of the screen.
  std::optional<RequestFailure> why{};

  static RoomsetUpdateResult succeeded(std::optional<base::json::Json> roomset) {
    return {true, "Roomset updated successfully", std::move(roomset), std::nullopt};
  }
  static RoomsetUpdateResult failure(std::string message, std::optional<base::json::Json> responseData = {}) {
    return {false, std::move(message), std::move(responseData), std::nullopt};
  }
  base::json::Json toJson() const;
  std::string toString() const;
};

struct RoomsetDeleteResult {
  bool success = false;
  std::optional<std::string> message{};
  std::optional<std::string> responseData{};
  // Refused because the unit still holds rooms (409): no popup was shown, the caller says it.
  bool holdsRooms = false;

  static RoomsetDeleteResult succeeded() { return {true, std::nullopt, std::nullopt}; }
  static RoomsetDeleteResult failure(std::string message, std::optional<std::string> responseData = {}) {
    return {false, std::move(message), std::move(responseData)};
  }
  base::json::Json toJson() const;
  std::string toString() const;
};

}  // namespace ulvi::usecase
