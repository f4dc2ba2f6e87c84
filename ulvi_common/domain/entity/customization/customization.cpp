#include "ulvi_common/domain/entity/customization/customization.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using Cu = Customization;

const JsonTable<Cu>& customizationTable() {
  static const JsonTable<Cu> t("Customization", JsonAbsent::omit,
                               {{{"oid"}, &Cu::oid},
                                {{"name"}, &Cu::name},
                                {{"organizationLabel"}, &Cu::organizationLabel},
                                {{"roomsetOid"}, &Cu::roomsetOid},
                                {{"createdAt"}, &Cu::createdAt},
                                {{"createdByOid"}, &Cu::createdByOid},
                                {{"type"}, &Cu::type},
                                {{"data"}, &Cu::data},
                                {{"hash"}, &Cu::hash},
                                {{"request"}, &Cu::request}});
  return t;
}

}  // namespace

Cu Cu::fromJson(const Json& json) { return customizationTable().read(json); }

Json Cu::toJson() const { return customizationTable().write(*this); }

std::string Cu::toString() const {
  return "Customization(oid: " + oid.value_or("null") + ", name: " + name.value_or("null") +
         ", organizationLabel: " + organizationLabel.value_or("null") + ")";
}

}  // namespace ulvi
