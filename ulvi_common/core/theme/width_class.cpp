#include "ulvi_common/core/theme/width_class.h"

#include <cmath>

namespace theme {

std::optional<WidthClass> widthClassOf(double width) {
  if (std::isnan(width)) return std::nullopt;
  if (width < 600) return WidthClass::sizeM;
  if (width < 1000) return WidthClass::sizeL;
  if (width < 1200) return WidthClass::sizeXl;
  return WidthClass::sizeXXl;
}

std::string_view cssClass(WidthClass c) {
  switch (c) {
    case WidthClass::sizeM:
      return "size-m";
    case WidthClass::sizeL:
      return "size-l";
    case WidthClass::sizeXl:
      return "size-xl";
    case WidthClass::sizeXXl:
      return "size-xxl";
  }
  return "";
}

int columnsFor(double width) {
  if (std::isnan(width)) return 1;
  const double columns = std::floor((width - 40) / 258);
  return columns < 1 ? 1 : static_cast<int>(columns);
}

}  // namespace theme
