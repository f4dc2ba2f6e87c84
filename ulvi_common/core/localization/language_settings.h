#pragma once

// The saved interface language as the language store reads and saves it (the "current_language" preference).

#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class LanguageSettings {
 public:
  virtual ~LanguageSettings() = default;
  // The saved interface language code, or absent on a first start.
  virtual std::optional<std::string> currentLanguage() const = 0;
  virtual base::async::Task<void> changeLanguage(std::string languageCode) = 0;
};

}  // namespace ulvi
