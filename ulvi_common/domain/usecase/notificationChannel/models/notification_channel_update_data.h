#pragma once

// NotificationChannelUpdateData: the edited values of an existing notification channel as the channel edit
// dialog hands them to the update. One record serves both server generations: it converts itself into the
// core server's channel body or into the open API's user update (on the open API a channel is a notification
// user). A value: copies are independent and nothing changes it after it is built.
//
// The text form masks webhook credentials (in the settings text and in the open API configuration).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace ulvicore {
struct NotificationChannelModel;
}
namespace openapi {
struct UserUpdateRequest;
}

namespace ulvi::usecase {

struct NotificationChannelUpdateData {
  using Json = base::json::Json;

  // The core-server channel id, or the open API user oid.
  std::optional<std::string> channelId{};
  std::string label{};
  bool enabled = false;
  std::string preferedLanguage{};
  bool enableFallNotification = false;
  bool enableBedExitNotification = false;
  bool enableLongTermExitNotification = false;
  bool enableNoBedReturnNotification = false;
  bool enableSensorConnectionUpNotification = false;
  bool enableSensorConnectionDownNotification = false;
  bool enableSensorReorientationNotification = false;
  bool enableSensorDefectNotification = false;
  std::string scheduleBuilderType{};
  // JSON text of {"items": [...], "alwaysEnabled": bool}.
  std::string scheduleBuilderContent{};
  std::optional<std::vector<std::string>> roomsetIdList{};
  std::optional<std::vector<std::string>> rooms{};
  // Objects with "roomsetId", "mode" ("AllRooms" / "SpecificRooms") and, for specific rooms, "roomIds".
  std::optional<std::vector<Json>> roomsetScopes{};
  // JSON text of the type's settings (may hold webhook credentials).
  std::string channelDescription{};
  std::int64_t type = 0;
  std::string typeString{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};
  std::optional<std::string> firstName{};
  std::int64_t version = 0;
  std::optional<std::string> openapiUsername{};
  std::optional<Json> openapiConfig{};

  // channelId and organizationLabel present and non-empty.
  bool isValid() const { return validationErrors().empty(); }
  // "Channel ID is required", then "Organization label is required", for each that is missing.
  std::vector<std::string> validationErrors() const;

  // The core server's update body. The type code comes from `typeString`; a name without a code throws
  // ulvicore::ChannelTypeCodeError, so nothing is sent rather than a phone call by accident.
  ulvicore::NotificationChannelModel toUlvicoreRequest() const;
  // The open API's user update. Throws std::invalid_argument when an entry of openapiConfig has the wrong
  // kind of value.
  openapi::UserUpdateRequest toOpenapiRequest() const;

  // Every field under its own name; absent optional fields are left out.
  Json toJson() const;
  // "NotificationChannelUpdateData(channelId: ..., label: ..., ...)", secrets masked.
  std::string toString() const;
  std::size_t hash() const;

  friend bool operator==(const NotificationChannelUpdateData& a, const NotificationChannelUpdateData& b);
};

}  // namespace ulvi::usecase
