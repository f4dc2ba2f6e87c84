#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ulvi_common/core/localization/asset_reader.h"
#include "ulvi_common/core/localization/common_app_localizations.h"

namespace ulvi {

// Creates and keeps the shared localizations, one per supported language ("en", "nl", "fr"). The
// root view loads the interface language's before it shows texts that need them.
class AppLocalizationsDelegate {
 public:
  // `sharedLangDir` holds the shared package's translation files.
  explicit AppLocalizationsDelegate(std::filesystem::path sharedLangDir, AssetReader reader = readAssetFile);
  AppLocalizationsDelegate(const AppLocalizationsDelegate&) = delete;
  AppLocalizationsDelegate& operator=(const AppLocalizationsDelegate&) = delete;

  // The installed delegate, else the process-wide one (reading next to the program).
  static AppLocalizationsDelegate& instance();
  // Installs `d` (nullptr restores the process one) and returns the previous one.
  static AppLocalizationsDelegate* setInstance(AppLocalizationsDelegate* d);

  // True for a locale whose language code is "en", "nl" or "fr".
  static bool isSupported(std::string_view locale);
  // Kept resources are never reloaded.
  static constexpr bool shouldReload() { return false; }

  // The language's resource, loaded the first time (std::invalid_argument for an unsupported
  // locale; the load's failure otherwise, and nothing is kept then).
  base::async::Task<std::shared_ptr<const CommonAppLocalizations>> load(std::string locale);
  // The resource kept for the locale's language, or nullptr.
  std::shared_ptr<const CommonAppLocalizations> resourceFor(std::string_view locale) const;

 private:
  std::filesystem::path sharedLangDir_;
  AssetReader reader_;
  std::map<std::string, std::shared_ptr<const CommonAppLocalizations>, std::less<>> loaded_;
};

// Installs a delegate for a scope (tests).
class ScopedAppLocalizationsDelegate {
 public:
  explicit ScopedAppLocalizationsDelegate(AppLocalizationsDelegate& d)
      : previous_(AppLocalizationsDelegate::setInstance(&d)) {}
  ~ScopedAppLocalizationsDelegate() { AppLocalizationsDelegate::setInstance(previous_); }
  ScopedAppLocalizationsDelegate(const ScopedAppLocalizationsDelegate&) = delete;
  ScopedAppLocalizationsDelegate& operator=(const ScopedAppLocalizationsDelegate&) = delete;

 private:
  AppLocalizationsDelegate* previous_;
};

}  // namespace ulvi
