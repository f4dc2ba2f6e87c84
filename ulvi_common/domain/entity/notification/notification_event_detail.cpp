#include "ulvi_common/domain/entity/notification/notification_event_detail.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using D = NotificationEventDetail;

const JsonTable<D>& notificationEventDetailTable() {
  static const JsonTable<D> t("NotificationEventDetail", JsonAbsent::writeNull,
                              {{{"id"}, &D::id},
                               {{"timestamp"}, &D::timestamp, codec::utcTimeOrNow()},
                               {{"status"}, &D::status},
                               {{"duration"}, &D::duration, codec::wholeNumber()},
                               {{"callDuration", "call_duration"}, &D::callDuration, codec::wholeNumber()},
                               {{"isError", "is_error"}, &D::isError},
                               {{"payloadType", "payload_type"}, &D::payloadType, codec::wholeNumber()},
                               {{"additionalData"}, &D::additionalData},
                               {{"diagnostic"}, &D::diagnostic}});
  return t;
}

}  // namespace

D D::fromJson(const Json& json) { return notificationEventDetailTable().read(json); }

Json D::toJson() const { return notificationEventDetailTable().write(*this); }

}  // namespace ulvi
