/*
 * Maps an alert type to a translation key, then passes that key through the installed translator
 * to get the name in the interface language.
 */
#include "ulvi_common/core/extensions/alert_type_ext.h"

#include "ulvi_common/constants/translator.h"

namespace ulvi {

std::string_view AlertTypeExt::typeNameKey(AlertType type) {
  switch (type.value()) {
    case AlertType::Value::orientationChange:
      return "common.alert.type.orientationchange";
    case AlertType::Value::bedExit:
      return "common.alert.type.bedexit";
    case AlertType::Value::fall:
      return "common.alert.type.fall";
    case AlertType::Value::longTermMissing:
      return "common.alert.type.longtermmissing";
    case AlertType::Value::noBedReturn:
      return "common.alert.type.nobedreturn";
    // There is no default label, so a compiler can warn when a new enumerator lacks a case.
    case AlertType::Value::unknown:
      break;
  }
  return "common.alert.type.unknown";
}

std::string AlertTypeExt::getTypeName(AlertType type) { return translate(typeNameKey(type)); }

}  // namespace ulvi
