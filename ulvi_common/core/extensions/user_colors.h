#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ulvi {

// A fixed avatar colour per user name.
class UserColors {
 public:
  // The 64 colours (0xAARRGGBB), row by row: reds and pinks, blues, greens, oranges and yellows, purples,
  // teals and cyans, browns and greys, limes and deep oranges.
  static const std::array<std::uint32_t, 64>& palette();
  // The palette entry picked by a hash of the name's UTF-8 bytes (FNV-1a). The hash is our own, so the
  // colour is the same in every run and every build; std::hash promises neither.
  static std::uint32_t getColorForUsername(std::string_view username);
};

}  // namespace ulvi
