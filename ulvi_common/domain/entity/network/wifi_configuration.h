#pragma once

#include <optional>
#include <string>

#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/network/wifi_config.h"

namespace ulvi {

struct Customization;

// The Wi-Fi network view of one customization. Equal to another configuration when their oids are equal.
struct WifiConfiguration {
  std::string oid{};
  std::string name{};
  std::string organizationLabel{};
  WifiConfig config{};
  std::optional<std::string> roomsetOid{};
  std::optional<wire::DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::string> hash{};

  // Throws std::invalid_argument "Customization does not contain valid WiFi configuration" when no
  // credentials can be read from the customization's data; filter with isWifiConfigCustomization first.
  static WifiConfiguration fromCustomization(const Customization& customization);
  // Credentials with a non-empty SSID can be read from the customization's data.
  static bool isWifiConfigCustomization(const Customization& customization);
  // The credentials in the customization's data: a keyfile, else a JSON object of credentials; absent
  // when there is no data or it is neither (every decoding failure included).
  static std::optional<WifiConfig> parseWifiConfigFromCustomization(const Customization& customization);

  // "WifiConfiguration(name: ..., ssid: ..., security: <label>)"; never the passkey.
  std::string toString() const;

  friend bool operator==(const WifiConfiguration& a, const WifiConfiguration& b) { return a.oid == b.oid; }
};

}  // namespace ulvi
