#pragma once

#include <string>
#include <string_view>

#include "ulvi_common/utils/source_location.h"

namespace ui {

// The user text of a translation key in the interface language. Until the translation tables are loaded it is
// the key itself (as in view tests, which load none). Read inside a reaction, it re-runs when the tables or the
// language change.
std::string tr(std::string_view key, ulvi::SourceLocation caller = ulvi::SourceLocation::current());

}  // namespace ui
