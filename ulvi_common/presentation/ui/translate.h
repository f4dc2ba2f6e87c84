#pragma once

#include <string>
#include <string_view>

#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

// `tr` as a plain function, for the display rules that take a translator.
inline std::string translate(std::string_view key) { return tr(key); }

}  // namespace ui
