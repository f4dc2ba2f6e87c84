#pragma once

// The user's interface settings as the language and theme stores read and save them.

#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class SettingRepository {
 public:
  virtual ~SettingRepository() = default;
  // The saved interface language code, or absent on a first start.
  virtual std::optional<std::string> currentLanguage() const = 0;
  virtual base::async::Task<void> changeLanguage(std::string languageCode) = 0;
  // False unless dark mode was saved.
  virtual bool isDarkMode() const = 0;
};

}  // namespace ulvi
