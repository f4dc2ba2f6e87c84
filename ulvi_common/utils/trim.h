#pragma once

#include <string>
#include <string_view>

namespace ulvi {

// The text without the ASCII white space (space, tab, CR, LF, FF, VT) at either end: what tools print and
// files hold around a value.
inline std::string trimmed(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(kSpace) - first + 1));
}

}  // namespace ulvi
