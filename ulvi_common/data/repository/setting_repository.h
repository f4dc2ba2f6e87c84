#pragma once

// The user's interface settings as the language and theme stores read and save them.

#include "ulvi_common/core/localization/language_settings.h"

namespace ulvi {

class SettingRepository : public LanguageSettings {
 public:
  // False unless dark mode was saved.
  virtual bool isDarkMode() const = 0;
};

}  // namespace ulvi
