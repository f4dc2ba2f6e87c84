/*
 * Each public function picks a kind of formatter, asks formatterFor for it and formats the number,
 * and toUtf8 turns the result into UTF-8. The formatters sit in one process-wide map behind a
 * mutex, which is released before formatting starts. ICU reports failures through a status that is
 * carried along and checked once, at the end.
 */
#include "base/i18n/number_format.h"

#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/i18n/internal/icu_support.h"

namespace base::i18n {
namespace {

namespace num = icu::number;

enum class Kind { Decimal, Integer, Percent };

num::LocalizedNumberFormatter build(Kind kind, std::string_view locale, int minFraction, int maxFraction) {
  num::LocalizedNumberFormatter formatter = num::NumberFormatter::withLocale(internal::toIcuLocale(locale));
  switch (kind) {
    case Kind::Decimal:
      return formatter.precision(num::Precision::minMaxFraction(minFraction, maxFraction));
    case Kind::Integer:
      return formatter.precision(num::Precision::integer());
    case Kind::Percent:
      // ICU's percent unit adds the sign but does not multiply, hence the scale by 10^2. Precision
      // applies after scaling: 0.256 becomes 25.6, then 26% with no fraction digits.
      return formatter.unit(icu::MeasureUnit::getPercent())
          .scale(num::Scale::powerOfTen(2))
          .precision(num::Precision::minMaxFraction(minFraction, maxFraction));
  }
  return formatter;
}

// LocalizedNumberFormatter is immutable and thread-safe once built; the lock only guards the map.
// Returned by copy, which is cheap next to building one.
num::LocalizedNumberFormatter formatterFor(Kind kind, std::string_view locale, int minFraction, int maxFraction) {
  // Checked before the cache is touched, so a refused range never becomes a key.
  if (minFraction < 0 || maxFraction < minFraction || maxFraction > 999) {
    throw std::invalid_argument(fmt::format("fraction digits {}..{} out of range", minFraction, maxFraction));
  }
  static std::mutex mutex;
  static std::unordered_map<std::string, num::LocalizedNumberFormatter> cache;
  // The kind is part of the key because kinds can share digits: for one locale, Integer gives
  // "1/0/0" and Percent without fractions "2/0/0".
  std::string key =
      internal::cacheKey(locale, fmt::format("{}/{}/{}", static_cast<int>(kind), minFraction, maxFraction));
  std::lock_guard lock(mutex);
  auto it = cache.find(key);
  if (it == cache.end()) {
    // A full map is emptied rather than evicting single entries. Callers hold copies, so none of
    // them loses a formatter in use.
    if (cache.size() >= internal::kMaxCachedFormatters) cache.clear();
    it = cache.emplace(std::move(key), build(kind, locale, minFraction, maxFraction)).first;
  }
  return it->second;
}

std::string toUtf8(const num::FormattedNumber& formatted, UErrorCode& status) {
  icu::UnicodeString text = formatted.toString(status);
  // One check covers both steps, since ICU calls do nothing when handed a status that already
  // failed.
  internal::check(status, "icu::number formatting");
  return internal::toUtf8(text);
}

}  // namespace

std::string formatNumber(double value, std::string_view locale, int minFraction, int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatterFor(Kind::Decimal, locale, minFraction, maxFraction).formatDouble(value, status), status);
}

std::string formatInteger(std::int64_t value, std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatterFor(Kind::Integer, locale, 0, 0).formatInt(value, status), status);
}

std::string formatPercent(double ratio, std::string_view locale, int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatterFor(Kind::Percent, locale, 0, maxFraction).formatDouble(ratio, status), status);
}

}  // namespace base::i18n
