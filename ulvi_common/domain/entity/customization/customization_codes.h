#pragma once

// The integer state codes of customization installations, as the core server sends them. Records hold the
// codes; these enumerations name them. Any other code (0 included) is an unknown value.
#include <cstdint>
#include <optional>
#include <string>

namespace ulvi {

// Installation request `status`.
enum class CustomizationInstallationRequestStatus { new_ = 1, inprogress = 2, done = 3, cancelled = 4 };
// Implementation `status`.
enum class CustomizationInstallationRequestImplementationStatus { todo = 1, requested = 2, done = 3, failed = 4 };
// Implementation `task`.
enum class CustomizationInstallationRequestImplementationTask { install = 1, uninstall = 2 };

std::optional<CustomizationInstallationRequestStatus> customizationInstallationRequestStatusFromCode(std::int64_t code);
std::optional<CustomizationInstallationRequestImplementationStatus>
customizationInstallationRequestImplementationStatusFromCode(std::int64_t code);
std::optional<CustomizationInstallationRequestImplementationTask>
customizationInstallationRequestImplementationTaskFromCode(std::int64_t code);

// "CustomizationInstallationRequestStatus.new" and the like.
std::string toString(CustomizationInstallationRequestStatus value);
std::string toString(CustomizationInstallationRequestImplementationStatus value);
std::string toString(CustomizationInstallationRequestImplementationTask value);

// The customization type of a network configuration (its data is a NetworkManager keyfile).
inline constexpr std::int64_t kNetworkConfigurationCustomizationType = 2;

}  // namespace ulvi
