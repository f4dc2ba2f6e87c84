#include "ulvi_common/domain/entity/network/wifi_configuration.h"

#include <exception>
#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

namespace ulvi {

std::optional<WifiConfig> WifiConfiguration::parseWifiConfigFromCustomization(const Customization& customization) {
  if (!customization.data) return std::nullopt;
  try {
    if (auto config = NetworkConfigCustomization::parseNmConnection(*customization.data)) return config;
    const auto json = base::json::parseJsonLenient(*customization.data);
    if (!json.is_object()) return std::nullopt;
    return WifiConfig::fromJson(json);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool WifiConfiguration::isWifiConfigCustomization(const Customization& customization) {
  const auto config = parseWifiConfigFromCustomization(customization);
  return config && !config->ssid.empty();
}

WifiConfiguration WifiConfiguration::fromCustomization(const Customization& customization) {
  auto config = parseWifiConfigFromCustomization(customization);
  if (!config) throw std::invalid_argument("Customization does not contain valid WiFi configuration");
  return WifiConfiguration{.oid = customization.oid.value_or(""),
                           .name = customization.name.value_or(""),
                           .organizationLabel = customization.organizationLabel.value_or(""),
                           .config = std::move(*config),
                           .roomsetOid = customization.roomsetOid,
                           .createdAt = customization.createdAt,
                           .createdByOid = customization.createdByOid,
                           .hash = customization.hash};
}

std::string WifiConfiguration::toString() const {
  return "WifiConfiguration(name: " + name + ", ssid: " + config.ssid +
         ", security: " + std::string(wifiSecurityTypeLabel(config.security)) + ")";
}

}  // namespace ulvi
