/*
 * Chooses the interface language when the store is made with services, and again on each
 * changeLanguage call. Both paths cut the code to its language part, check it against the offered
 * candidates, then go through the manager, the locale, the saved preference and the translation
 * table. The locale and the offered list are computed from two observables, so setting one of
 * these updates its readers. Errors thrown by these steps are caught and logged.
 */
#include "ulvi_common/core/localization/language_store.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_settings.h"
#include "ulvi_common/services/language/language_manager_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// Rethrowing is the way to reach the message held by an exception_ptr; error must not be null.
std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// Without a "_" the whole code is kept: "nl_BE" gives "nl", but "nl-BE" stays whole and then
// matches no candidate.
std::string languagePartOf(std::string_view code) { return std::string(code.substr(0, code.find('_'))); }

// The order matters, since getLanguage falls back on the first offered entry. All entries start
// enabled and stay so until init() applies an edition.
const std::vector<Language>& LanguageStore::candidateLanguages() {
  static const std::vector<Language> candidates = {
      {"US", "en", "English"}, {"FR", "fr", "Français"}, {"NL", "nl", "Nederlands"}, {"ES", "es", "Español"},
      {"DK", "da", "Dansk"},   {"DE", "de", "Deutsch"},  {"PT", "pt", "Português"},  {"IT", "it", "Italiano"},
  };
  return candidates;
}

LanguageStore::LanguageStore()
    : candidates_(candidateLanguages(), "_LanguageStore.candidates"),
      language_(std::string("en"), "_LanguageStore._locale"),
      locale_([this] { return language_.get(); }, "LanguageStore.locale"),
      supportedLanguages_(
          [this] {
            std::vector<Language> offered;
            for (const auto& language : candidates_.get())
              if (language.enabled) offered.push_back(language);
            return offered;
          },
          "LanguageStore.supportedLanguages") {
  initialized_ = true;
}

LanguageStore::LanguageStore(Services services) : LanguageStore() {
  services_ = std::move(services);
  if (!services_.settings) throw std::invalid_argument("LanguageStore needs the settings repository");
  if (!services_.manager) {
    // This aliasing form holds the singleton's address without an owner, so releasing the pointer
    // never deletes the instance.
    services_.manager = std::shared_ptr<LanguageManagerService>(std::shared_ptr<LanguageManagerService>(),
                                                                &LanguageManagerService::instance());
  }
  if (!services_.edition) services_.edition = [] { return KarvoApp::currentApp(); };
  // Cleared before init() is called, because init() sets it when it ends. starting_ is declared
  // last in the class, so the task is destroyed before the members it works on.
  initialized_ = false;
  starting_.emplace(init());
}

LanguageStore::~LanguageStore() = default;

KarvoLocalizationService& LanguageStore::localization() const {
  return services_.localization ? *services_.localization : KarvoLocalizationService::instance();
}

bool LanguageStore::isOffered(const std::string& code) const {
  const auto offered = supportedLanguages_.get();
  return std::any_of(offered.begin(), offered.end(), [&](const Language& l) { return l.code == code; });
}

// A failed reload is only logged, so the language just chosen stays and the caller goes on with
// its next step.
base::async::Task<void> LanguageStore::reload(std::string code) {
  try {
    co_await localization().reloadTranslations(code);
  } catch (...) {
    smartPrint("🌍 LanguageStore: reloading the " + code + " table failed: " + describe(std::current_exception()));
  }
}

base::async::Task<void> LanguageStore::init() {
  std::exception_ptr failure;
  try {
    // A null edition leaves all candidates enabled. Otherwise the flags must be set before
    // isOffered below: with "fr" and "nl" enabled, a stored "de_DE" is cut to "de", refused and
    // replaced by "en".
    if (const KarvoApp* edition = services_.edition()) {
      const auto enabled = edition->enabledLanguages();
      auto candidates = candidates_.peek();
      for (auto& c : candidates) c.enabled = std::find(enabled.begin(), enabled.end(), c.code) != enabled.end();
      base::rx::action("_LanguageStore._updateLanguageStates", [&] { candidates_.set(std::move(candidates)); });
    }
    co_await services_.manager->initialize();
    std::string code = languagePartOf(co_await services_.manager->getLanguage());
    if (!isOffered(code)) {
      smartPrint("🌍 LanguageStore: language " + code + " is not supported at start-up, English is used");
      code = "en";
    }
    setLocale(code);
    if (services_.settings->currentLanguage() != code) co_await services_.settings->changeLanguage(code);
    co_await reload(code);
    smartPrint("🌍 LanguageStore: start-up language " + code);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    smartPrint("🌍 LanguageStore: start-up failed: " + describe(failure));
    // A saved code the edition does not offer would show every text as its key: English then.
    const auto saved = services_.settings->currentLanguage();
    setLocale(saved && isOffered(*saved) ? *saved : std::string("en"));
  }
  // Set after a failure too: it tells that start-up has ended, not that it succeeded.
  initialized_ = true;
}

base::async::Task<void> LanguageStore::changeLanguage(std::string given) {
  const std::string code = languagePartOf(given);
  if (!isOffered(code)) {
    smartPrint("🌍 LanguageStore: language " + given + " (" + code + ") is not offered");
    co_return;
  }
  std::exception_ptr failure;
  try {
    // The manager comes first, so when it throws the locale and the preference are untouched. When
    // saving the preference throws, the new locale stays, but neither the reload nor the message
    // refresh runs.
    co_await services_.manager->changeLanguage(code);
    setLocale(code);
    co_await services_.settings->changeLanguage(code);
    co_await reload(code);
    if (services_.refreshMessages) services_.refreshMessages();
    smartPrint("🌍 LanguageStore: language changed to " + code + ", locale " + language_.peek());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = describe(failure);
    smartPrint("🌍 LanguageStore: change of language failed: " + text);
    if (services_.showError) services_.showError("Erreur lors du changement de langue: " + text);
  }
}

std::string LanguageStore::getLanguage() const {
  try {
    const auto offered = supportedLanguages_.get();
    const std::string current = locale_.get();
    for (const auto& l : offered)
      if (l.code == current) return l.name;
    if (!offered.empty()) return offered.front().name;
  } catch (...) {
    // Falls through to English.
  }
  return "English";
}

void LanguageStore::setLocale(std::string code) {
  base::rx::action("LanguageStore.setLocale", [&] { language_.set(std::move(code)); });
}

}  // namespace ulvi
