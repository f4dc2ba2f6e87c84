#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

class KeyValueSecretStore;

// Decides the interface language at start-up and keeps the user's choice on the machine: the saved code, else
// the system's language when supported, else English. It holds no observable state; the language store sets its
// own locale from what this answers. Nothing here raises: failures are logged and give English.
class LanguageManagerService {
 public:
  static constexpr std::string_view kStorageKey = "user_selected_language";
  static constexpr std::string_view kFallbackLanguage = "en";

  struct Options {
    // Default: the process-wide KarvoSecureStorage.
    std::shared_ptr<KeyValueSecretStore> storage;
    // The supported codes; default: the running edition's languages, or the built-in list without an edition.
    std::function<std::vector<std::string>()> supportedLanguages{};
  };

  LanguageManagerService();
  explicit LanguageManagerService(Options options);
  LanguageManagerService(const LanguageManagerService&) = delete;
  LanguageManagerService& operator=(const LanguageManagerService&) = delete;

  // Created on first use over the process-wide secure storage; never destroyed.
  static LanguageManagerService& instance();

  // The codes used when no edition is loaded, in order.
  static const std::vector<std::string>& builtInLanguages();

  // Opens the secure storage (when it is the application's one).
  base::async::Task<void> initialize();
  // The saved code (even one no longer supported); else the supported system language, saved; else "en", saved.
  // A storage that cannot be read gives "en" and saves nothing.
  base::async::Task<std::string> getLanguage();
  // A failed write is logged and swallowed.
  base::async::Task<void> saveLanguage(std::string code);
  // Saves `code` only when supported; otherwise logs and changes nothing. Callers pass the bare language part.
  base::async::Task<void> changeLanguage(std::string code);
  // The language part of the system locale (LC_ALL, LC_MESSAGES, then LANG), lower-case: "fr" for
  // "fr_FR.UTF-8"; "en" when none is set or it is "C"/"POSIX".
  std::string detectSystemLanguage() const;
  // What a start without a saved code picks among `supported`: the system language when it is one, else "en".
  std::string firstLanguage(const std::vector<std::string>& supported) const;
  std::vector<std::string> supportedLanguages() const;
  bool isSupported(std::string_view code) const;

 private:
  Options options_;
};

}  // namespace ulvi
