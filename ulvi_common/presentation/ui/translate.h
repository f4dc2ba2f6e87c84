#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

// `tr` as a plain function, for the display rules that take a translator.
inline std::string translate(std::string_view key) { return tr(key); }

// Values put into a translated text: each "{name}" becomes its value (values are shown as they are).
using TextArguments = std::vector<std::pair<std::string, std::string>>;
std::string withArguments(std::string text, const TextArguments& arguments);
// The translation of `key` with its arguments put in.
std::string translateWith(std::string_view key, const TextArguments& arguments,
                          ulvi::SourceLocation caller = ulvi::SourceLocation::current());

}  // namespace ui
