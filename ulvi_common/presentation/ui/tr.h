#pragma once

#include <string>
#include <string_view>

namespace ui {

// The user text of a translation key. Until the translation tables are loaded it is the key itself.
std::string tr(std::string_view key);

}  // namespace ui
