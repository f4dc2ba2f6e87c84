/*
 * Formats instants with ICU patterns, keeping built formatters and chosen patterns in two
 * process-wide caches. formatDate takes formatterMutex, gets a formatter for the pattern, locale
 * and resolved zone, and formats while still holding the lock. formatDateSkeleton first turns its
 * skeleton into a pattern through bestDatePattern, which has a cache and mutex of its own, then
 * follows the same path. Both caches are emptied once they reach kMaxCachedFormatters entries, so
 * a reference into one must not be kept past its lock.
 */
#include "base/i18n/date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/i18n/internal/icu_support.h"
#include "base/i18n/local_time.h"

namespace base::i18n {
namespace {

// ICU answers an id it does not know with a special unknown zone that behaves as GMT, not with
// null; without this test a mistyped id would silently format in GMT.
bool isUnknown(const icu::TimeZone& zone) { return zone == icu::TimeZone::getUnknown(); }

std::unique_ptr<icu::TimeZone> createZone(std::string_view id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(internal::toUnicode(id)));
  if (zone && !isUnknown(*zone)) return zone;
  // GLib reads "+02:00" as a fixed offset; ICU spells it "GMT+02:00".
  if (!id.empty() && (id.front() == '+' || id.front() == '-')) {
    zone.reset(icu::TimeZone::createTimeZone(internal::toUnicode(fmt::format("GMT{}", id))));
    if (zone && !isUnknown(*zone)) return zone;
  }
  return nullptr;
}

// The zone's id as the cache knows it: the local zone is named by what GLib calls it, so formatDate and
// toLocal agree on it, and a change of TZ is seen.
std::string resolveZoneId(std::string_view id) { return id.empty() ? localTimeZoneId() : std::string(id); }

// Only an empty request may fall back to ICU's own host detection, for a local zone whose GLib
// name ICU does not recognise. A zone the caller named explicitly throws instead.
std::unique_ptr<icu::TimeZone> zoneFor(std::string_view requested, const std::string& resolved) {
  if (auto zone = createZone(resolved)) return zone;
  if (requested.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
  throw std::invalid_argument(fmt::format("unknown time zone '{}'", requested));
}

// floor rounds towards the past on both sides of 1970: 1 microsecond before the epoch becomes -1
// ms, where a plain cast would give 0.
UDate toUDate(std::chrono::system_clock::time_point t) {
  return static_cast<UDate>(std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

std::mutex formatterMutex;
std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;

// Under formatterMutex: SimpleDateFormat::format moves the formatter's calendar, so one thread at a time.
icu::SimpleDateFormat& formatterFor(std::string_view pattern, std::string_view locale, std::string_view zoneId) {
  std::string resolved = resolveZoneId(zoneId);
  std::string key = internal::cacheKey(pattern, locale, resolved);
  auto it = formatters.find(key);
  // A hit skips zone creation and pattern parsing, since the key already holds the resolved zone.
  if (it != formatters.end()) return *it->second;

  std::unique_ptr<icu::TimeZone> zone = zoneFor(zoneId, resolved);
  UErrorCode status = U_ZERO_ERROR;
  auto formatter =
      std::make_unique<icu::SimpleDateFormat>(internal::toUnicode(pattern), internal::toIcuLocale(locale), status);
  internal::check(status, fmt::format("date pattern '{}'", pattern));
  // The formatter takes ownership of the zone, hence release().
  formatter->adoptTimeZone(zone.release());
  // Clearing comes before the insertion, so the reference returned below is to an entry that
  // survives it.
  if (formatters.size() >= internal::kMaxCachedFormatters) formatters.clear();
  return *formatters.emplace(std::move(key), std::move(formatter)).first->second;
}

}  // namespace

std::string formatDate(std::chrono::system_clock::time_point t, std::string_view pattern, std::string_view locale,
                       std::string_view timeZoneId) {
  // Held until the text is produced: another thread could otherwise clear the cache and destroy
  // this formatter.
  std::lock_guard lock(formatterMutex);
  icu::SimpleDateFormat& formatter = formatterFor(pattern, locale, timeZoneId);
  icu::UnicodeString out;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  formatter.format(toUDate(t), out, position, status);
  internal::check(status, fmt::format("formatting with date pattern '{}'", pattern));
  return internal::toUtf8(out);
}

std::string bestDatePattern(std::string_view skeleton, std::string_view locale) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::string> patterns;
  std::lock_guard lock(mutex);
  std::string key = internal::cacheKey(skeleton, locale);
  if (auto it = patterns.find(key); it != patterns.end()) return it->second;

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(internal::toIcuLocale(locale), status));
  internal::check(status, "icu::DateTimePatternGenerator::createInstance");
  icu::UnicodeString best = generator->getBestPattern(internal::toUnicode(skeleton), status);
  internal::check(status, fmt::format("date skeleton '{}'", skeleton));
  if (patterns.size() >= internal::kMaxCachedFormatters) patterns.clear();
  // Returned by value, so a later clear cannot affect the caller's pattern.
  return patterns.emplace(std::move(key), internal::toUtf8(best)).first->second;
}

std::string formatDateSkeleton(std::chrono::system_clock::time_point t, std::string_view skeleton,
                               std::string_view locale, std::string_view timeZoneId) {
  // The pattern is complete before formatDate starts, so the two mutexes are never held together.
  return formatDate(t, bestDatePattern(skeleton, locale), locale, timeZoneId);
}

}  // namespace base::i18n
