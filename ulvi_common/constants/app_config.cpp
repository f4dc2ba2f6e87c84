/*
 * Chooses between an environment variable and the caller's default; an empty value or "__KEY__"
 * counts as unset and yields the default.
 */
#include "ulvi_common/constants/app_config.h"

#include "base/sys/environment.h"

namespace ulvi {

bool AppConfig::isValid(const std::optional<std::string>& value) {
  return value && !value->empty() && !value->starts_with("__");
}

std::string AppConfig::read(std::string_view key, std::string_view defaultValue) {
  auto value = base::sys::Environment::current().get(key);
  if (isValid(value)) return *value;
  return std::string(defaultValue);
}

}  // namespace ulvi
