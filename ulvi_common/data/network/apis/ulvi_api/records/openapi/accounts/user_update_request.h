#pragma once

// The bodies that update (POST /user) and create (PUT /user) open API users, notification users included,
// with the configuration both send. Every list of the update and of its configuration is optional: unset,
// it is left out. fromJson gives [] for a list the object lacks, so a request read that way writes every
// list; fromJsonKeepingAbsentLists leaves such lists unset, so that an update of one setting does not send
// [] over the user's rights, extra organizations, notification windows or rooms.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// One daily window in the organization's local time; the same wire form as NotificationTimeRange.
struct UserUpdateScheduledRange {
  std::optional<std::int64_t> startHourLocalTime{};
  std::optional<std::int64_t> startMinuteLocalTime{};
  std::optional<std::int64_t> endHourLocalTime{};
  std::optional<std::int64_t> endMinuteLocalTime{};
  ULVI_WIRE_RECORD(UserUpdateScheduledRange)
};

// UserConfig's settings as they are sent: notificationText and repeat in front, no schedule.
struct UserUpdateConfig {
  std::optional<std::string> notificationText{};
  std::optional<std::int64_t> repeat{};
  std::optional<std::string> preferredLanguage{};
  std::optional<bool> enableFallNotification{};
  std::optional<bool> enableBedExitNotification{};
  std::optional<bool> isFallNotificationScheduled{};
  std::optional<std::vector<UserUpdateScheduledRange>> fallNotificationScheduledRanges{};
  std::optional<bool> isBedNotificationScheduled{};
  std::optional<std::vector<UserUpdateScheduledRange>> bedNotificationScheduledRanges{};
  std::optional<bool> isNotificationSourceCustomRoomList{};
  std::optional<std::vector<std::string>> notificationSourceCustomRoomList{};
  std::optional<bool> receiveWeeklyReport{};
  std::optional<bool> receiveMonthlyReport{};
  std::optional<bool> receiveYearlyReport{};
  ULVI_WIRE_RECORD(UserUpdateConfig)
};

// A role in a further organization; `role` comes first, unlike RoleInOrg.
struct UserUpdateExtraOrganization {
  std::optional<std::int64_t> role{};
  std::optional<std::string> organizationLabel{};
  ULVI_WIRE_RECORD(UserUpdateExtraOrganization)
};

// Every member is optional and left out when unset. The kiosk's organization moves send only `oid` and
// `organizationLabel`.
struct UserUpdateRequest {
  std::optional<std::string> oid{};
  std::optional<std::string> username{};
  std::optional<std::string> password{};  // secret
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::optional<std::int64_t> role{};  // a plain role code
  std::optional<bool> isNotificationUser{};
  std::optional<bool> sendMailToUser{};
  std::optional<UserUpdateConfig> config{};
  std::optional<bool> needNewPassword{};
  std::optional<std::vector<UserUpdateExtraOrganization>> extraOrganization{};
  std::optional<std::vector<std::string>> rights{};
  std::optional<std::string> organizationLabel{};

  // Reads like fromJson, but a list the object lacks (or holds as null), here or in `config`, stays unset
  // instead of reading as [], so the caller can tell it from a list given empty and leave it out or fill it
  // from the held user. Throws ulvi::wire::ReadError like fromJson.
  static UserUpdateRequest fromJsonKeepingAbsentLists(const base::json::Json& json);
  ULVI_WIRE_RECORD(UserUpdateRequest)
};

// Body of PUT /user, which creates a notification user. The last five members are always written with the
// values every creation sends (a doctor's role, a notification user, no e-mails; rights empty);
// `config`, `phone` and `isCall` are left out when unset.
struct UserCreateRequest {
  std::optional<UserUpdateConfig> config{};
  std::string roomsetOID{};
  std::string username{};
  std::string password{};  // secret
  std::string email{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};
  std::string firstName{};
  std::string lastName{};  // may be empty
  std::int64_t role{3};
  bool isNotificationUser{true};
  bool sendUserEmail{false};
  bool sendAdminEmail{false};
  std::vector<std::string> rights{};
  ULVI_WIRE_RECORD(UserCreateRequest)
};

}  // namespace openapi
