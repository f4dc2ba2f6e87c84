#pragma once

#include <string>
#include <string_view>

namespace base::i18n {

// The CLDR plural category of `count` in `locale`: "zero", "one", "two", "few", "many" or "other".
// `locale` is an ICU id or a BCP 47 tag ("fr", "fr_BE", "nl-BE"); empty means ICU's default locale.
// A locale without rules of its own gets the root rules, where everything is "other".
// The rules are built once per locale and kept; safe to call from any thread.
std::string pluralCategory(std::string_view locale, double count);

}  // namespace base::i18n
