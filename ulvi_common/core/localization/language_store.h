#pragma once

#include <string>

#include "base/rx/computed.h"
#include "base/rx/observable.h"

namespace ulvi {

// The interface language, a singleton in the service locator: the translation functions read its
// locale on every lookup. This minimal store only holds the chosen code; choosing, saving and
// reloading the language at start-up and on change belong to the application shell.
class LanguageStore {
 public:
  LanguageStore();
  LanguageStore(const LanguageStore&) = delete;
  LanguageStore& operator=(const LanguageStore&) = delete;

  // The language code ("en", "fr", "nl"); "en" until a language is chosen. Tracked.
  std::string locale() const { return locale_.get(); }
  // Action: makes `code` the interface language.
  void setLocale(std::string code);

 private:
  base::rx::Observable<std::string> language_;
  base::rx::Computed<std::string> locale_;
};

}  // namespace ulvi
