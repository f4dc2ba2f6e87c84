#pragma once

// The dark-mode setting as saved in the preferences ("is_dark_mode"), read once at creation. Nothing offers to
// change it and nothing reads it yet: the application shows its light theme.

#include <functional>

#include "base/rx/observable.h"

namespace ulvi {

class ThemeStore {
 public:
  // `isDarkMode` reads the saved flag (SettingRepository::isDarkMode).
  explicit ThemeStore(const std::function<bool()>& isDarkMode);
  ThemeStore(const ThemeStore&) = delete;
  ThemeStore& operator=(const ThemeStore&) = delete;

  bool darkMode() const { return darkMode_.get(); }  // tracked

 private:
  base::rx::Observable<bool> darkMode_{false, "_ThemeStore._darkMode"};
};

}  // namespace ulvi
