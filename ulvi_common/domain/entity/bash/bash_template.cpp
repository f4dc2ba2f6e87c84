#include "ulvi_common/domain/entity/bash/bash_template.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using B = BashTemplate;

JsonCodec<HardwareType> hardwareCodec() {
  return {[](const Json& v, HardwareType& m) {
            std::int64_t code = 0;
            codec::readWholeNumber(v, code);
            m = hardwareTypeFromValue(code);
          },
          [](const HardwareType&) { return true; }, [](const HardwareType& m, Json& out) { out = hardwareCode(m); }};
}

const JsonTable<B>& bashTemplateTable() {
  static const JsonTable<B> t("BashTemplate", JsonAbsent::writeNull,
                              {{{"id"}, &B::id, jsonRequired},
                               {{"label"}, &B::label, jsonRequired},
                               {{"command"}, &B::command, jsonRequired},
                               {{"hardware"}, &B::hardware, hardwareCodec(), jsonRequired},
                               {{"description"}, &B::description},
                               {{"timeoutMs"}, &B::timeoutMs, codec::requiredWholeNumber(), jsonRequired},
                               {{"createdAt"}, &B::createdAt, jsonRequired},
                               {{"updatedAt"}, &B::updatedAt, jsonRequired},
                               {{"createdBy"}, &B::createdBy},
                               {{"updatedBy"}, &B::updatedBy},
                               {{"isActive"}, &B::isActive, jsonRequired}});
  return t;
}

}  // namespace

B B::fromJson(const Json& json) { return bashTemplateTable().read(json); }

Json B::toJson() const { return bashTemplateTable().write(*this); }

std::string B::toString() const {
  return "BashTemplate(id: " + id + ", label: " + label + ", hardware: " + ulvi::toString(hardware) + ")";
}

}  // namespace ulvi
