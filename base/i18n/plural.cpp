/*
 * The category comes from ICU plural rules, built on first use of a locale string and kept in a
 * map that one mutex guards.
 */
#include "base/i18n/plural.h"

#include <unicode/plurrule.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/i18n/internal/icu_support.h"

namespace base::i18n {
namespace {

std::unique_ptr<icu::PluralRules> buildRules(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(internal::toIcuLocale(locale), status));
  if (U_SUCCESS(status) && rules) return rules;
  // ICU functions return at once on a failed status, so it must be cleared before the fallback can
  // run.
  status = U_ZERO_ERROR;
  rules.reset(icu::PluralRules::createDefaultRules(status));
  internal::check(status, "icu::PluralRules::createDefaultRules");
  return rules;
}

}  // namespace

std::string pluralCategory(std::string_view locale, double count) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::unique_ptr<icu::PluralRules>> cache;
  // Held through select() too: the map owns the rules, and another thread's clear() would destroy
  // them in mid-use.
  std::lock_guard lock(mutex);
  auto it = cache.find(std::string(locale));
  if (it == cache.end()) {
    if (cache.size() >= internal::kMaxCachedFormatters) cache.clear();
    it = cache.emplace(std::string(locale), buildRules(locale)).first;
  }
  return internal::toUtf8(it->second->select(count));
}

}  // namespace base::i18n
