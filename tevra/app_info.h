#pragma once

#include <string_view>

namespace tevra {

// The program's name and version as it shows them (the version comes from the build).
inline constexpr std::string_view kAppName = "Tevra";
inline constexpr std::string_view kAppVersion = TEVRA_APP_VERSION;

}  // namespace tevra
