#include "ulvi_common/domain/entity/notification/notification_event_model.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using N = NotificationEventModel;

const JsonTable<N>& notificationEventModelTable() {
  static const JsonTable<N> t(
      "NotificationEventModel", JsonAbsent::writeNull,
      {{{"notificationId", "notification_id"}, &N::notificationId},
       {{"notificationCreatedAt", "notification_created_at"}, &N::notificationCreatedAt, codec::utcTimeOrNow()},
       {{"notificationType", "notification_type"}, &N::notificationType},
       {{"notificationStatus", "notification_status"}, &N::notificationStatus, codec::wholeNumber()},
       {{"recipient"}, &N::recipient},
       {{"channelLabel", "channel_label"}, &N::channelLabel},
       {{"channelId", "channel_id"}, &N::channelId},
       {{"organizationLabel", "organization_label", "roomset_organization_label"}, &N::organizationLabel},
       {{"roomset", "roomset_label"}, &N::roomset},
       {{"room", "room_label"}, &N::room},
       {{"alertId", "alert_id", "alert_capture_oid"}, &N::alertId},
       {{"alertCaptureOid", "alert_capture_oid"}, &N::alertCaptureOid},
       {{"alertCreatedAt", "alert_created_at"}, &N::alertCreatedAt, codec::utcTime()},
       {{"alertType", "alert_type"}, &N::alertType, codec::wholeNumber()},
       {{"isFalseAlert", "is_false_alert"}, &N::isFalseAlert},
       {{"alertExists", "alert_exists"}, &N::alertExists},
       {{"alertValidation", "alert_validation"}, &N::alertValidation},
       {{"alertModeration", "alert_moderation"}, &N::alertModeration, codec::booleanOrText()},
       {{"events"}, &N::events, codec::entitiesIfList<NotificationEventDetail>()}});
  return t;
}

}  // namespace

N N::fromJson(const Json& json) { return notificationEventModelTable().read(json); }

Json N::toJson() const { return notificationEventModelTable().write(*this); }

}  // namespace ulvi
