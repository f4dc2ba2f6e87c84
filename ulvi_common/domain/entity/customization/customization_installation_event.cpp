#include "ulvi_common/domain/entity/customization/customization_installation_event.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using E = CustomizationInstallationEvent;

const JsonTable<E>& customizationInstallationEventTable() {
  static const JsonTable<E> t("CustomizationInstallationEvent", JsonAbsent::writeNull,
                              {{{"id"}, &E::id},
                               {{"eventDate"}, &E::eventDate, codec::lenientDateTime()},
                               {{"eventType"}, &E::eventType},
                               {{"message", "description"}, &E::message},
                               {{"customizationInstallationRequestId", "CustomizationInstallationRequestId"},
                                &E::customizationInstallationRequestId},
                               {{"roomId"}, &E::roomId},
                               {{"roomsetId"}, &E::roomsetId}});
  return t;
}

}  // namespace

E E::fromJson(const Json& json) { return customizationInstallationEventTable().read(json); }

Json E::toJson() const { return customizationInstallationEventTable().write(*this); }

std::string E::toString() const {
  return "CustomizationInstallationEvent(id: " + id + ", eventType: " + eventType.value_or("null") +
         ", roomId: " + roomId.value_or("null") + ", roomsetId: " + roomsetId.value_or("null") + ")";
}

}  // namespace ulvi
