#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(NotificationEventsRequest, {"organizationLabel", &NotificationEventsRequest::organizationLabel},
                 {"dateFrom", &NotificationEventsRequest::dateFrom}, {"dateTo", &NotificationEventsRequest::dateTo},
                 {"notificationType", &NotificationEventsRequest::notificationType},
                 {"recipient", &NotificationEventsRequest::recipient}, {"page", &NotificationEventsRequest::page},
                 {"limit", &NotificationEventsRequest::limit})

ULVI_WIRE_FIELDS(NotificationEventDetail, {"id", &NotificationEventDetail::id},
                 {"timestamp", &NotificationEventDetail::timestamp}, {"status", &NotificationEventDetail::status},
                 {"duration", &NotificationEventDetail::duration},
                 {"callDuration", &NotificationEventDetail::callDuration},
                 {"isError", &NotificationEventDetail::isError}, {"payloadType", &NotificationEventDetail::payloadType},
                 {"additionalData", &NotificationEventDetail::additionalData},
                 {"diagnostic", &NotificationEventDetail::diagnostic})

ULVI_WIRE_FIELDS(
    NotificationEventItem, {"notificationId", &NotificationEventItem::notificationId},
    {"notificationCreatedAt", &NotificationEventItem::notificationCreatedAt},
    {"notificationType", &NotificationEventItem::notificationType},
    {"notificationStatus", &NotificationEventItem::notificationStatus},
    {"recipient", &NotificationEventItem::recipient}, {"channelLabel", &NotificationEventItem::channelLabel},
    {"channelId", &NotificationEventItem::channelId}, {"organizationLabel", &NotificationEventItem::organizationLabel},
    {"roomset", &NotificationEventItem::roomset}, {"room", &NotificationEventItem::room},
    {"alertId", &NotificationEventItem::alertId}, {"alertCaptureOid", &NotificationEventItem::alertCaptureOid},
    {"alertCreatedAt", &NotificationEventItem::alertCreatedAt}, {"alertType", &NotificationEventItem::alertType},
    {"isFalseAlert", &NotificationEventItem::isFalseAlert}, {"alertExists", &NotificationEventItem::alertExists},
    {"alertValidation", &NotificationEventItem::alertValidation},
    {"alertModeration", &NotificationEventItem::alertModeration}, {"events", &NotificationEventItem::events})

ULVI_WIRE_FIELDS(NotificationEventsPaginationInfo, {"page", &NotificationEventsPaginationInfo::page},
                 {"limit", &NotificationEventsPaginationInfo::limit},
                 {"total", &NotificationEventsPaginationInfo::total},
                 {"totalPages", &NotificationEventsPaginationInfo::totalPages},
                 {"hasNextPage", &NotificationEventsPaginationInfo::hasNextPage},
                 {"hasPrevPage", &NotificationEventsPaginationInfo::hasPrevPage})

ULVI_WIRE_FIELDS(NotificationEventsResponse, {"data", &NotificationEventsResponse::data},
                 {"pagination", &NotificationEventsResponse::pagination})
ULVI_WIRE_REGISTER(ULVIResponseNotificationEventsResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::NotificationEventsResponse>>;
