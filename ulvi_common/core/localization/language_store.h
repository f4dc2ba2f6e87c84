#pragma once

// The interface language of the whole application, a singleton in the service locator: the translation
// functions read its locale on every lookup, and the session, chat and message requests read it through
// LanguageStoreInterface. It offers the languages of the running edition and keeps three places in step on a
// change: the language manager's saved choice ("user_selected_language"), the "current_language" preference
// and its own locale, then reloads the translation table.
//
// Made without services (tests, the fallback registration) it only holds a locale set with setLocale.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/localization/language_store_interface.h"

namespace ulvi {

class KarvoApp;
class KarvoLocalizationService;
class LanguageManagerService;
class LanguageSettings;

// One offered language.
struct Language {
  std::string flagCode;  // two-letter country code
  std::string code;      // the locale code
  std::string name;      // its own name
  bool enabled = true;   // offered by the running edition
  bool operator==(const Language&) const = default;
};

class LanguageStore final : public LanguageStoreInterface {
 public:
  struct Services {
    // "current_language" (SettingRepositoryImpl); required.
    std::shared_ptr<LanguageSettings> settings;
    // Default: LanguageManagerService::instance().
    std::shared_ptr<LanguageManagerService> manager;
    // Default: KarvoLocalizationService::instance() at each use.
    KarvoLocalizationService* localization = nullptr;
    // ErrorStore::setErrorMessage.
    std::function<void(std::string)> showError{};
    // Asks the banner messages again in the new language (MessageStore::fetchMessages); not awaited.
    std::function<void()> refreshMessages{};
    // Default: KarvoApp::currentApp.
    std::function<const KarvoApp*()> edition{};
  };

  LanguageStore();
  // Starts choosing the start-up language (not awaited: the locale is "en" until it ends).
  explicit LanguageStore(Services services);
  ~LanguageStore() override;
  LanguageStore(const LanguageStore&) = delete;
  LanguageStore& operator=(const LanguageStore&) = delete;

  // The eight candidates, in order.
  static const std::vector<Language>& candidateLanguages();

  // The language code ("en", "fr", "nl"); "en" until a language is chosen. Tracked.
  std::string locale() const override { return locale_.get(); }
  // The candidates the running edition offers, in candidate order. Tracked.
  std::vector<Language> supportedLanguages() const { return supportedLanguages_.get(); }
  // The name of the current language; of the first offered one when none matches; "English" when none is
  // offered.
  std::string getLanguage() const;

  // Switches to the language of `code` (only its part before "_" counts) when it is offered; a code that is
  // not offered changes nothing. A failure is shown through the error store; steps already done stay done.
  base::async::Task<void> changeLanguage(std::string code);
  // Action: makes `code` the interface language, nothing else.
  void setLocale(std::string code);

  // The start-up choice has ended (tests).
  bool isInitialized() const { return initialized_; }

 private:
  base::async::Task<void> init();
  bool isOffered(const std::string& code) const;
  KarvoLocalizationService& localization() const;
  base::async::Task<void> reload(std::string code);

  Services services_;
  base::rx::Observable<std::vector<Language>> candidates_;
  base::rx::Observable<std::string> language_;
  base::rx::Computed<std::string> locale_;
  base::rx::Computed<std::vector<Language>> supportedLanguages_;
  bool initialized_ = false;
  std::optional<base::async::Task<void>> starting_;
};

// The part of a locale code before the first "_" ("fr_BE" -> "fr").
std::string languagePartOf(std::string_view code);

}  // namespace ulvi
