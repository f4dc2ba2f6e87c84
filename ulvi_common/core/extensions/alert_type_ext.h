#pragma once

#include <string>
#include <string_view>

#include "ulvi_common/constants/alert_type.h"

namespace ulvi {

// The names screens show for alert types.
class AlertTypeExt {
 public:
  // The translation key of the type's name; a value outside the table gets the unknown type's key.
  static std::string_view typeNameKey(AlertType type);
  // The translated name.
  static std::string getTypeName(AlertType type);
};

}  // namespace ulvi
