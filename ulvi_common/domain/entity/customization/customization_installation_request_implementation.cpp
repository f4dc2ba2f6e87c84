#include "ulvi_common/domain/entity/customization/customization_installation_request_implementation.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using I = CustomizationInstallationRequestImplementation;

const JsonTable<I>& customizationInstallationRequestImplementationTable() {
  static const JsonTable<I> t("CustomizationInstallationRequestImplementation", JsonAbsent::writeNull,
                              {{{"id"}, &I::id},
                               {{"customizationInstallationRequestId", "CustomizationInstallationRequestId"},
                                &I::customizationInstallationRequestId},
                               {{"status"}, &I::status},
                               {{"task"}, &I::task},
                               {{"lastRequestDate"}, &I::lastRequestDate, codec::lenientDateTime()},
                               {{"lastStatusChange"}, &I::lastStatusChange, codec::lenientDateTime()},
                               {{"roomId"}, &I::roomId},
                               {{"kioskId"}, &I::kioskId},
                               {{"failCount"}, &I::failCount},
                               {{"failMessage"}, &I::failMessage},
                               {{"attemptCount"}, &I::attemptCount},
                               {{"customizationHash"}, &I::customizationHash}});
  return t;
}

}  // namespace

I I::fromJson(const Json& json) { return customizationInstallationRequestImplementationTable().read(json); }

Json I::toJson() const { return customizationInstallationRequestImplementationTable().write(*this); }

}  // namespace ulvi
