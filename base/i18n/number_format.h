#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base::i18n {

// Numbers as `locale` writes them (ICU id or BCP 47 tag; empty: ICU's default locale), UTF-8:
// grouping and decimal separators, digits and signs are the locale's ("1,234.5" en, "1.234,5" nl,
// "1\u202F234,5" fr). Rounding is ICU's default, half-even. Formatters are built once per
// (locale, options) and kept; safe to call from any thread.

// At least `minFraction` and at most `maxFraction` fraction digits (0 <= min <= max <= 999,
// std::invalid_argument otherwise).
std::string formatNumber(double value, std::string_view locale, int minFraction = 0, int maxFraction = 2);

std::string formatInteger(std::int64_t value, std::string_view locale);

// `ratio` as a percentage: 0.25 is "25%" in en, "25 %" in fr (narrow no-break space).
std::string formatPercent(double ratio, std::string_view locale, int maxFraction = 0);

}  // namespace base::i18n
