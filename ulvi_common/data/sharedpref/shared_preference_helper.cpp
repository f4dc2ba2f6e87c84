#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

#include <stdexcept>
#include <utility>

#include "base/async/background.h"
#include "base/storage/preferences_file.h"
#include "base/storage/repair_report.h"

namespace ulvi {

SharedPreferenceHelper::SharedPreferenceHelper(std::shared_ptr<base::storage::PreferencesFile> preferences)
    : preferences_(std::move(preferences)) {
  if (!preferences_) throw std::invalid_argument("SharedPreferenceHelper needs a preferences store");
}

base::async::Task<std::shared_ptr<base::storage::PreferencesFile>> SharedPreferenceHelper::openPreferences(
    std::filesystem::path path) {
  // The object is built on the worker and only used on the loop afterwards.
  auto open = [path = std::move(path)] { return std::make_shared<base::storage::PreferencesFile>(path); };
  auto preferences = co_await base::async::runInBackground(std::move(open));
  // Reported on the loop: a file set aside costs the user's settings, which someone must be able to see.
  if (const auto& damage = preferences->damage()) base::storage::reportRepair("the preferences file " + *damage);
  co_return preferences;
}

std::optional<std::string> SharedPreferenceHelper::getString(std::string_view key) const {
  return preferences_->getString(key);
}

base::async::Task<void> SharedPreferenceHelper::setString(std::string key, std::string value) {
  preferences_->set(key, std::move(value));
  co_return;
}

base::async::Task<void> SharedPreferenceHelper::remove(std::string key) {
  preferences_->remove(key);
  co_return;
}

std::set<std::string> SharedPreferenceHelper::getKeysWithPrefix(std::string_view prefix) const {
  std::set<std::string> out;
  for (auto& key : preferences_->keys()) {
    if (std::string_view(key).substr(0, prefix.size()) == prefix) out.insert(std::move(key));
  }
  return out;
}

base::async::Task<bool> SharedPreferenceHelper::saveIsLoggedIn(bool value) {
  preferences_->set(kIsLoggedIn, value);
  co_return true;
}

bool SharedPreferenceHelper::isDarkMode() const { return preferences_->getBool(kIsDarkMode).value_or(false); }

std::optional<std::string> SharedPreferenceHelper::currentLanguage() const {
  return preferences_->getString(kCurrentLanguage);
}

base::async::Task<void> SharedPreferenceHelper::changeLanguage(std::string languageCode) {
  preferences_->set(kCurrentLanguage, std::move(languageCode));
  co_return;
}

}  // namespace ulvi
