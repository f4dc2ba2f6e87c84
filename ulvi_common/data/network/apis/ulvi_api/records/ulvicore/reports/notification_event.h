#pragma once

// The core server's notification events: each notification a channel sent for an alert (call, SMS, e-mail,
// webhook, ...) with its delivery steps, the query for a page of them and the answer. The events use case
// writes every item and the pagination back with toJson() and reads that JSON with the domain readers, so
// the writers (camelCase keys, ISO-8601 date-times, absent members left out) are their input format.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Body of the notification events query on the core server. Sent only; the range, page and page size are
// always written, the other members only when set. The open API twin is
// openapi::ReportNotificationEventsPost$RequestBody, which writes the same JSON for the same query.
struct NotificationEventsRequest {
  std::optional<std::string> organizationLabel{};
  std::string dateFrom{};  // ISO-8601 date-time texts (ulvi::wire::formatDateTime)
  std::string dateTo{};
  std::optional<std::string> notificationType{};  // "TwilioCall", "TwilioSMS", "Email", "Webhook", ...
  std::optional<std::string> recipient{};         // search text
  std::int64_t page{1};                           // the first page is 1
  std::int64_t limit{50};                         // the page size the program always asks for
  ULVI_WIRE_RECORD(NotificationEventsRequest)
};

// One delivery step of a notification.
struct NotificationEventDetail {
  std::optional<std::string> id{};
  std::optional<DateTime> timestamp{};
  std::optional<std::string> status{};
  std::optional<std::int64_t> duration{};
  std::optional<std::int64_t> callDuration{};
  std::optional<bool> isError{};
  std::optional<std::int64_t> payloadType{};
  std::optional<JsonObject> additionalData{};
  std::optional<JsonObject> diagnostic{};
  ULVI_WIRE_RECORD(NotificationEventDetail)
};

struct NotificationEventItem {
  std::optional<std::string> notificationId{};
  std::optional<DateTime> notificationCreatedAt{};
  std::optional<std::string> notificationType{};
  std::optional<std::int64_t> notificationStatus{};
  std::optional<std::string> recipient{};
  std::optional<std::string> channelLabel{};
  std::optional<std::string> channelId{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomset{};  // the care unit's label
  std::optional<std::string> room{};     // the room's label
  std::optional<std::string> alertId{};
  std::optional<std::string> alertCaptureOid{};
  std::optional<DateTime> alertCreatedAt{};
  std::optional<std::int64_t> alertType{};
  std::optional<bool> isFalseAlert{};
  std::optional<bool> alertExists{};
  std::optional<std::string> alertValidation{};
  std::optional<bool> alertModeration{};
  std::vector<NotificationEventDetail> events{};
  ULVI_WIRE_RECORD(NotificationEventItem)
};

struct NotificationEventsPaginationInfo {
  std::optional<std::int64_t> page{};
  std::optional<std::int64_t> limit{};
  std::optional<std::int64_t> total{};  // events in the whole range
  std::optional<std::int64_t> totalPages{};
  std::optional<bool> hasNextPage{};
  std::optional<bool> hasPrevPage{};
  ULVI_WIRE_RECORD(NotificationEventsPaginationInfo)
};

struct NotificationEventsResponse {
  std::vector<NotificationEventItem> data{};
  std::optional<NotificationEventsPaginationInfo> pagination{};
  ULVI_WIRE_RECORD(NotificationEventsResponse)
};

using ULVIResponseNotificationEventsResponse = Envelope<std::optional<NotificationEventsResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in notification_event.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::NotificationEventsResponse>>;
