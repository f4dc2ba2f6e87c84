#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

std::string tr(std::string_view key) { return std::string(key); }

}  // namespace ui
