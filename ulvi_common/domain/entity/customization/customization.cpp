#include "ulvi_common/domain/entity/customization/customization.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using C = Customization;

const JsonTable<C>& table() {
  static const JsonTable<C> t("Customization", JsonAbsent::omit,
                              {{{"oid"}, &C::oid},
                               {{"name"}, &C::name},
                               {{"organizationLabel"}, &C::organizationLabel},
                               {{"roomsetOid"}, &C::roomsetOid},
                               {{"createdAt"}, &C::createdAt},
                               {{"createdByOid"}, &C::createdByOid},
                               {{"type"}, &C::type},
                               {{"data"}, &C::data},
                               {{"hash"}, &C::hash},
                               {{"request"}, &C::request}});
  return t;
}

}  // namespace

C C::fromJson(const Json& json) { return table().read(json); }

Json C::toJson() const { return table().write(*this); }

std::string C::toString() const {
  return "Customization(oid: " + oid.value_or("null") + ", name: " + name.value_or("null") +
         ", organizationLabel: " + organizationLabel.value_or("null") + ")";
}

}  // namespace ulvi
