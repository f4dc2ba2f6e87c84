#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/json_fwd.h"
#include "ulvi_common/constants/wifi_security_type.h"

namespace ulvi {

// "Open", "WPA/WPA2" or "802.1x (Enterprise)".
std::string_view wifiSecurityTypeLabel(WifiSecurityType type);

// The credentials of one Wi-Fi network.
struct WifiConfig {
  std::string ssid{};
  // The pre-shared key (PSK), or the password of the enterprise identity (A802).
  std::optional<std::string> passkey{};
  // The enterprise identity (A802 only).
  std::optional<std::string> username{};
  WifiSecurityType security = WifiSecurityType::PSK;
  bool hidden = false;

  // Reads "SSID", "Passkey", "Username", "Security", "Hidden", each also in lower case. The security is
  // matched by its lower-cased text ("open", "psk", "a802"); anything else is PSK. Throws
  // wire::ReadError on a value of the wrong type.
  static WifiConfig fromJson(const base::json::Json& json);
  // All five keys; an absent passkey or username as null; "Security" is "Open", "PSK" or "A802".
  base::json::Json toJson() const;

  friend bool operator==(const WifiConfig&, const WifiConfig&) = default;
};

}  // namespace ulvi
