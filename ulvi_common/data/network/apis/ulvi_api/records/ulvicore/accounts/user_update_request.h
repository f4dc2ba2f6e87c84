#pragma once

// The body of POST /user that changes a user account, with its nested configuration, extra organizations
// and notification windows. The two top-level lists are optional: a request built in code without them
// (the kiosk's two-field organization move) leaves them out, while a request that went through the reader
// always holds them and writes them, empty or not. The configuration's lists are always written.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// One daily window in local time of day; no range checks (an end before the start travels unchanged).
struct UserUpdateScheduledRange {
  std::optional<std::int64_t> startHourLocalTime{};
  std::optional<std::int64_t> startMinuteLocalTime{};
  std::optional<std::int64_t> endHourLocalTime{};
  std::optional<std::int64_t> endMinuteLocalTime{};
  ULVI_WIRE_RECORD(UserUpdateScheduledRange)
};

struct UserUpdateConfig {
  std::optional<std::string> notificationText{};
  std::optional<std::int64_t> repeat{};
  std::optional<std::string> preferredLanguage{};
  std::optional<bool> enableFallNotification{};
  std::optional<bool> enableBedExitNotification{};
  std::optional<bool> isFallNotificationScheduled{};
  std::vector<UserUpdateScheduledRange> fallNotificationScheduledRanges{};
  std::optional<bool> isBedNotificationScheduled{};
  std::vector<UserUpdateScheduledRange> bedNotificationScheduledRanges{};
  std::optional<bool> isNotificationSourceCustomRoomList{};
  std::vector<std::string> notificationSourceCustomRoomList{};
  std::optional<bool> receiveWeeklyReport{};
  std::optional<bool> receiveMonthlyReport{};
  std::optional<bool> receiveYearlyReport{};
  ULVI_WIRE_RECORD(UserUpdateConfig)
};

struct UserUpdateExtraOrganization {
  std::optional<std::int64_t> role{};
  std::optional<std::string> organizationLabel{};
  ULVI_WIRE_RECORD(UserUpdateExtraOrganization)
};

struct UserUpdateRequest {
  std::optional<std::string> oid{};
  std::optional<std::string> username{};
  std::optional<std::string> password{};  // secret
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::optional<std::int64_t> role{};
  std::optional<bool> isNotificationUser{};
  std::optional<bool> sendMailToUser{};
  std::optional<UserUpdateConfig> config{};
  std::optional<bool> needNewPassword{};
  std::optional<std::vector<UserUpdateExtraOrganization>> extraOrganization{};
  std::optional<std::vector<std::string>> rights{};
  std::optional<std::string> organizationLabel{};
  ULVI_WIRE_RECORD(UserUpdateRequest)
};

}  // namespace ulvicore
