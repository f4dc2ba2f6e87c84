#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/notification/notification_event_detail.h"

namespace ulvi {

// One notification the servers sent about an alert through a notification channel, with the alert's
// context and the delivery attempts. The core server sends camel-case keys, the open API snake case.
struct NotificationEventModel {
  std::string notificationId{};
  wire::DateTime notificationCreatedAt{};  // UTC
  std::string notificationType{};
  std::optional<std::int64_t> notificationStatus{};
  std::optional<std::string> recipient{};
  std::optional<std::string> channelLabel{};
  std::optional<std::string> channelId{};
  std::string organizationLabel{};
  std::optional<std::string> roomset{};
  std::optional<std::string> room{};
  std::optional<std::string> alertId{};
  std::optional<std::string> alertCaptureOid{};
  std::optional<wire::DateTime> alertCreatedAt{};  // UTC
  std::optional<std::int64_t> alertType{};
  bool isFalseAlert = false;
  bool alertExists = false;
  std::optional<std::string> alertValidation{};
  std::optional<bool> alertModeration{};
  std::vector<NotificationEventDetail> events{};

  // Camel-case keys first, then the snake-case ones (the alert id also from "alert_capture_oid", the
  // organization also from "roomset_organization_label"). Times without zone count as UTC; a missing
  // creation time is the time of decoding. The moderation flag may be a text ("true" in any case). An
  // "events" value that is no list gives no attempts. Throws wire::ReadError on a value of the wrong type
  // (a decimal number for an integer included), a time that does not parse, or an attempt that is no object.
  static NotificationEventModel fromJson(const base::json::Json& json);
  // Camel-case keys, all of them, absent values as null.
  base::json::Json toJson() const;

  friend bool operator==(const NotificationEventModel&, const NotificationEventModel&) = default;
};

}  // namespace ulvi
