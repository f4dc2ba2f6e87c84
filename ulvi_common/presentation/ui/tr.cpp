#include "ulvi_common/presentation/ui/tr.h"

#include "ulvi_common/core/localization/localization_extension.h"

namespace ui {

std::string tr(std::string_view key, ulvi::SourceLocation caller) { return ulvi::tr(key, caller); }

}  // namespace ui
