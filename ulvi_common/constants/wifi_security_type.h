/*
 * Maps each Wi-Fi security type to a fixed text; A802 leaves the switch and shares its return with
 * any value outside the enumerators.
 */
#pragma once

#include <string_view>

namespace ulvi {

// The security of a Wi-Fi network.
enum class WifiSecurityType { Open, PSK, A802 };

constexpr std::string_view toString(WifiSecurityType t) {
  switch (t) {
    case WifiSecurityType::Open:
      return "WifiSecurityType.Open";
    case WifiSecurityType::PSK:
      return "WifiSecurityType.PSK";
    case WifiSecurityType::A802:
      break;
  }
  return "WifiSecurityType.A802";
}

}  // namespace ulvi
