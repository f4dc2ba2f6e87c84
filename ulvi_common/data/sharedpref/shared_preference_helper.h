#pragma once

// The application's one access point to the plain (unencrypted) preferences: small settings that are no
// secret (interface language, dark mode, the logged-in flag, alert sync dates, impersonation history).
// Secrets go to KarvoSecureStorage, never here.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/storage/paths.h"

namespace base::storage {
class PreferencesFile;
}

namespace ulvi {

class SharedPreferenceHelper {
 public:
  static constexpr std::string_view kCurrentLanguage = "current_language";
  static constexpr std::string_view kIsDarkMode = "is_dark_mode";
  static constexpr std::string_view kIsLoggedIn = "isLoggedIn";

  // Over the process's shared preferences (see openPreferences).
  explicit SharedPreferenceHelper(std::shared_ptr<base::storage::PreferencesFile> preferences);

  // Opens the preferences file on a worker; an unreadable file fails with base::storage::StorageError. The
  // service registration opens it once and hands the same instance to every holder.
  static base::async::Task<std::shared_ptr<base::storage::PreferencesFile>> openPreferences(
      std::filesystem::path path = base::storage::defaultPreferencesPath());

  // Reads answer from memory at once; a key holding another type reads as absent.
  std::optional<std::string> getString(std::string_view key) const;
  // Writes complete when the value is persisted; a failed write fails with the store's StorageError and leaves
  // the value as it was.
  base::async::Task<void> setString(std::string key, std::string value);
  base::async::Task<void> remove(std::string key);
  // Every stored key that starts with `prefix` (exact, case-sensitive; the prefix itself included).
  std::set<std::string> getKeysWithPrefix(std::string_view prefix) const;

  // Stores the flag under "isLoggedIn"; true once persisted.
  base::async::Task<bool> saveIsLoggedIn(bool value);
  // The flag under "is_dark_mode"; false when absent.
  bool isDarkMode() const;
  // The code under "current_language", or absent.
  std::optional<std::string> currentLanguage() const;
  base::async::Task<void> changeLanguage(std::string languageCode);

  const std::shared_ptr<base::storage::PreferencesFile>& preferences() const { return preferences_; }

 private:
  std::shared_ptr<base::storage::PreferencesFile> preferences_;
};

}  // namespace ulvi
