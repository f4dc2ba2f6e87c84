/*
 * Picks the interface language from three sources in turn: the stored code, the system locale and
 * a fixed fallback. Reading and writing go through an injected store, and the list of supported
 * codes is looked up again at each use, so it follows the edition running at that moment. The
 * storage should be opened through initialize before the language is first read. Storage errors
 * are caught around each await, logged, and never passed to the caller.
 */
#include "ulvi_common/services/language/language_manager_service.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "base/sys/environment.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// Rethrowing is the way to reach the message inside an exception_ptr. The pointer must not be
// null, so callers test it first.
std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// "fr_FR.UTF-8@euro" -> "fr"; nothing for "C", "POSIX" or a value without a language part.
std::optional<std::string> languagePart(std::string_view locale) {
  // Cuts at the first separator: "en-GB" gives "en", "C.UTF-8" gives "C" and is refused below, and
  // ".UTF-8" gives an empty code. Without a separator the whole value is kept.
  const auto end = locale.find_first_of("_.@-");
  std::string code(locale.substr(0, end));
  if (code.empty() || code == "C" || code == "POSIX") return std::nullopt;
  for (char& c : code) {
    // The cast matters: isalpha and tolower are undefined for negative char values, which bytes
    // above 127 can be. One non-letter rejects the whole code.
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

}  // namespace

LanguageManagerService::LanguageManagerService() : LanguageManagerService(Options{}) {}

LanguageManagerService::LanguageManagerService(Options options) : options_(std::move(options)) {
  if (!options_.storage) options_.storage = KarvoSecureStorage::shared();
}

LanguageManagerService& LanguageManagerService::instance() {
  static auto* service = new LanguageManagerService();
  return *service;
}

const std::vector<std::string>& LanguageManagerService::builtInLanguages() {
  static const std::vector<std::string> codes{"en", "fr", "nl", "es", "da", "de", "pt", "it", "sv", "no", "fi"};
  return codes;
}

base::async::Task<void> LanguageManagerService::initialize() {
  // Opening is specific to this storage class; another store passed in the options is used as it
  // is.
  auto* secure = dynamic_cast<KarvoSecureStorage*>(options_.storage.get());
  if (!secure) co_return;
  std::exception_ptr failure;
  try {
    co_await secure->init();
  } catch (...) {
    // The exception is carried out of the handler and dealt with after it, since co_await is not
    // allowed inside a catch block. The other storage calls follow the same pattern.
    failure = std::current_exception();
  }
  if (failure) smartPrint("[LanguageManagerService] Ouverture du stockage impossible: " + errorText(failure));
}

base::async::Task<std::string> LanguageManagerService::getLanguage() {
  std::optional<std::string> saved;
  std::exception_ptr failure;
  try {
    saved = co_await options_.storage->read(std::string(kStorageKey));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    smartPrint("[LanguageManagerService] Lecture de la langue impossible: " + errorText(failure));
    // Returns before the save below, so a temporary read failure does not overwrite the user's
    // stored choice with the fallback.
    co_return std::string(kFallbackLanguage);
  }
  // An empty stored value counts as no choice and is replaced by the first-start pick.
  if (saved && !saved->empty()) co_return *saved;

  std::string chosen = firstLanguage(supportedLanguages());
  smartPrint("[LanguageManagerService] Première langue: " + chosen);
  // Saving the pick fixes it: a later change of the system locale no longer alters the language.
  // If the write fails, the pick is still returned and is worked out again next time.
  co_await saveLanguage(chosen);
  co_return chosen;
}

base::async::Task<void> LanguageManagerService::saveLanguage(std::string code) {
  std::exception_ptr failure;
  try {
    co_await options_.storage->write(std::string(kStorageKey), code);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) smartPrint("[LanguageManagerService] Sauvegarde de la langue impossible: " + errorText(failure));
}

base::async::Task<void> LanguageManagerService::changeLanguage(std::string code) {
  if (!isSupported(code)) {
    smartPrint("⚠️ Langue non supportée: " + code);
    co_return;
  }
  co_await saveLanguage(std::move(code));
}

std::string LanguageManagerService::detectSystemLanguage() const {
  const auto& env = base::sys::Environment::current();
  // With LC_ALL empty and LANG "fr_FR.UTF-8" the answer is "fr"; with LC_ALL "C" and the same LANG
  // it is "en", because the loop stops at LC_ALL.
  for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env.get(name);
    if (!value || value->empty()) continue;  // an empty variable does not take part, as in setlocale
    if (auto code = languagePart(*value)) return *code;
    break;  // the first set variable decides, even when it names no language
  }
  return std::string(kFallbackLanguage);
}

std::string LanguageManagerService::firstLanguage(const std::vector<std::string>& supported) const {
  std::string chosen = detectSystemLanguage();
  // "ja_JP.UTF-8" is detected as "ja", which the built-in list lacks, so "en" is chosen. The
  // fallback itself is not checked against `supported`.
  if (std::find(supported.begin(), supported.end(), chosen) == supported.end()) chosen = std::string(kFallbackLanguage);
  return chosen;
}

std::vector<std::string> LanguageManagerService::supportedLanguages() const {
  // A list given in the options wins over the edition, even when it is empty. If the edition's
  // list throws, the built-in one is used.
  if (options_.supportedLanguages) return options_.supportedLanguages();
  if (const KarvoApp* app = KarvoApp::currentApp()) {
    try {
      return app->enabledLanguages();
    } catch (const std::exception& e) {
      smartPrint(std::string("[LanguageManagerService] Langues de l'édition illisibles: ") + e.what());
    }
  }
  return builtInLanguages();
}

bool LanguageManagerService::isSupported(std::string_view code) const {
  const auto codes = supportedLanguages();
  // The match is exact and case-sensitive: against the built-in list "fr" passes, while "FR" and
  // "fr_FR" do not.
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace ulvi
