#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

// Configuration lookup in the process environment, read live on every call.
class AppConfig {
 public:
  // The variable named `key` when it is valid, else `defaultValue`.
  static std::string read(std::string_view key, std::string_view defaultValue);
  // Present, not empty and not starting with "__" (a placeholder left by deployment templates).
  static bool isValid(const std::optional<std::string>& value);
};

}  // namespace ulvi
