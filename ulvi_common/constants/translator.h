#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ulvi {

// Turns a translation key into the text of the interface language. The localization service installs
// the real one; until then a key translates to itself.
using Translator = std::function<std::string(std::string_view key)>;

std::string translate(std::string_view key);
// Installs `t` (an empty one restores the identity) and returns the previous one.
Translator setTranslator(Translator t);

class ScopedTranslator {
 public:
  explicit ScopedTranslator(Translator t) : previous_(setTranslator(std::move(t))) {}
  ~ScopedTranslator() { setTranslator(std::move(previous_)); }
  ScopedTranslator(const ScopedTranslator&) = delete;
  ScopedTranslator& operator=(const ScopedTranslator&) = delete;

 private:
  Translator previous_;
};

}  // namespace ulvi
