#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace ulvi {

// The characters (code points) of a UTF-8 text, not its bytes: a length rule a person reads ("at least 6
// characters") counts "é" once.
inline std::size_t characterCount(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace ulvi
