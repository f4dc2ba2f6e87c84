#include "ulvi_common/domain/entity/customization/customization_request.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using R = CustomizationRequest;

const JsonTable<R>& customizationRequestTable() {
  static const JsonTable<R> t(
      "CustomizationRequest", JsonAbsent::omit,
      {{{"id", "Id"}, &R::id, codec::lenientText()},
       {{"label", "Label"}, &R::label, codec::lenientText()},
       {{"organizationLabel", "OrganizationLabel"}, &R::organizationLabel, codec::lenientText()},
       {{"roomsetId", "RoomsetId"}, &R::roomsetId, codec::lenientText()},
       {{"roomId", "RoomId"}, &R::roomId, codec::textForms()},
       {{"excludedRoomId", "ExcludedRoomId"}, &R::excludedRoomId, codec::textForms()},
       {{"createdAt", "CreatedAt"}, &R::createdAt, codec::lenientDateTime()},
       {{"createdByOid", "CreatedByOid"}, &R::createdByOid, codec::lenientText()},
       {{"customizationId", "CustomizationId"}, &R::customizationId, codec::lenientText()},
       {{"status", "Status"}, &R::status, codec::integerOrDecimalText()}});
  return t;
}

}  // namespace

R R::fromJson(const Json& json) { return customizationRequestTable().read(json); }

Json R::toJson() const { return customizationRequestTable().write(*this); }

std::string R::toString() const {
  return "CustomizationRequest(id: " + id.value_or("null") + ", label: " + label.value_or("null") +
         ", organizationLabel: " + organizationLabel.value_or("null") + ")";
}

}  // namespace ulvi
