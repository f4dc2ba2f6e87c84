#pragma once

// What the build and the deployment fix: the package information of the running package and the
// default server base URLs. Everything that names a host or the package lives here, in one place.
#include <string_view>

namespace ulvi {

struct PackageInfo;

// The launcher's application identifier; as a package name it selects the main edition.
inline constexpr std::string_view kLauncherApplicationId = "com.karvo.tevra";

// Default base URLs: scheme and host only, no path, no trailing slash. Other code uses them verbatim
// as keys (one API client per URL), so they must never be rebuilt from parts.
namespace defaults {
inline constexpr std::string_view openapiUrl = "https://openapi.ulvi.example.com";
inline constexpr std::string_view internalOpenapiUrl = "https://openapi-internal.ulvi.example.com";
inline constexpr std::string_view ulvicoreLogisticUrl = "https://logistic.ulvicore.example.com";
inline constexpr std::string_view ulvicoreBrokerEuUrl = "https://broker.ulvicore.example.com";
inline constexpr std::string_view pellamUrl = "https://api.pellam.example.com";
inline constexpr std::string_view publicWebUrl = "https://app.ulvi.example.com";
inline constexpr std::string_view developWebUrl = "https://develop.app.ulvi.example.com";
// The maker's update mirror (the update manifest; Basic authentication from the deployment's settings).
inline constexpr std::string_view updateMirrorUrl = "https://updates.ulvi.example.com";
// Hosts a site's firewall must let the sensors reach besides the servers above (the installation wizard
// lists them): the maker's MQTT broker and a public time server.
inline constexpr std::string_view sensorMqttHost = "mqtt.karvo.example.com";
inline constexpr std::string_view sensorNtpHost = "pool.ntp.org";
}  // namespace defaults

// The package information compiled into this build (TEVRA_PACKAGE_* definitions of the constants
// library; see build_config.cpp for the defaults).
PackageInfo buildPackageInfo();

}  // namespace ulvi
