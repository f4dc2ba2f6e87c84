/*
 * Converts between instants and local wall times with GLib zones, and lists zone ids from ICU. The
 * public functions look a zone up through zoneFor, which throws for unknown ids, then pass it to
 * toLocalIn or fromLocalIn. GLib does the first conversion directly; the second counts the wall
 * time as seconds and lets resolveLocal find the offset that fits. localMidnight and addLocalDays
 * chain the two, changing the calendar fields in between. The table of named zones is shared
 * between threads under a mutex.
 */
#include "base/i18n/local_time.h"

#include <fmt/format.h>
#include <glib.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace base::i18n {
namespace {

using namespace std::chrono;

using Zone = std::shared_ptr<GTimeZone>;

// Takes over the caller's reference; the last Zone copy releases it.
Zone adopt(GTimeZone* zone) { return Zone(zone, &g_time_zone_unref); }

// Named zones are parsed once and kept (GTimeZone is immutable and thread-safe). The local zone is asked
// of GLib every time: it keeps it cached itself and notices a change of TZ.
Zone findZone(std::string_view id) {
  if (id.empty()) return adopt(g_time_zone_new_local());
  static std::mutex mutex;
  static std::unordered_map<std::string, Zone> zones;
  std::string key(id);
  std::lock_guard lock(mutex);
  if (auto it = zones.find(key); it != zones.end()) return it->second;
  GTimeZone* zone = g_time_zone_new_identifier(key.c_str());
  // g_time_zone_new_identifier returns null for an unknown id instead of falling back to UTC. The
  // failure is not cached, so the same id is looked up again next time.
  if (!zone) return nullptr;
  return zones.emplace(std::move(key), adopt(zone)).first->second;
}

Zone zoneFor(std::string_view id) {
  Zone zone = findZone(id);
  if (!zone) throw std::invalid_argument(fmt::format("unknown time zone '{}'", id));
  return zone;
}

// Local minus UTC, in seconds, at the instant `unixSeconds`.
std::int64_t offsetAt(GTimeZone* zone, std::int64_t unixSeconds) {
  int interval = g_time_zone_find_interval(zone, G_TIME_TYPE_UNIVERSAL, unixSeconds);
  return g_time_zone_get_offset(zone, interval);
}

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// The instant of a wall time, given as seconds since 1970-01-01 00:00 of the local clock.
// Candidate offsets are those in force a day either side and at the wall time read as UTC; one that maps
// back onto itself is a solution. Two solutions: the hour repeated in autumn (earlier one, or the one with
// `preferredOffset`). None: the hour skipped in spring, crossed with the offset from before the jump.
std::int64_t resolveLocal(GTimeZone* zone, std::int64_t wall, std::optional<std::int64_t> preferredOffset) {
  constexpr std::int64_t kDay = 86400;
  // wall is not a UTC instant, but a day's margin is wider than any zone's offset, so this lookup
  // lands before the wall time and the last one after it.
  const std::int64_t before = offsetAt(zone, wall - kDay);
  const std::int64_t candidates[] = {before, offsetAt(zone, wall), offsetAt(zone, wall + kDay)};
  std::optional<std::int64_t> best;
  for (std::int64_t offset : candidates) {
    const std::int64_t utc = wall - offset;
    // Brussels, 02:30 on the autumn change: +7200 gives 00:30 UTC and +3600 gives 01:30 UTC, and
    // both map back, so the earlier wins by default. On the spring change neither does: +3600
    // gives 01:30 UTC, where +7200 already applies, and +7200 gives 00:30 UTC, where +3600 still
    // does.
    if (offsetAt(zone, utc) != offset) continue;
    // Lets addLocalDays stay in the second pass of a repeated hour when it started from that
    // offset.
    if (preferredOffset && offset == *preferredOffset) return utc;
    if (!best || utc < *best) best = utc;
  }
  // In the spring case above this is 02:30 minus 3600, or 01:30 UTC, which reads 03:30 locally.
  return best ? *best : wall - before;
}

TimePoint fromLocalIn(GTimeZone* zone, int year, int month, int day, int hour, int minute, int second,
                      std::optional<std::int64_t> preferredOffset = std::nullopt) {
  if (year < kMinYear || year > kMaxYear) throw std::out_of_range(fmt::format("year {} out of range", year));
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // date.ok() knows month lengths: 29 February passes in 2024 and fails in 2023. A leap second,
  // 60, is refused.
  if (month < 1 || month > 12 || day < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59) {
    throw std::invalid_argument(fmt::format("invalid local date and time {:04}-{:02}-{:02} {:02}:{:02}:{:02}", year,
                                            month, day, hour, minute, second));
  }
  // For example, 1970-01-02 01:00:00 gives 86400 + 3600 = 90000, with no zone applied yet.
  const std::int64_t wall = sys_days(date).time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
  return TimePoint(seconds(resolveLocal(zone, wall, preferredOffset)));
}

LocalDateTime toLocalIn(GTimeZone* zone, TimePoint t) {
  // Flooring keeps the milliseconds within 0..999 before 1970 too: -0.5 s splits into second -1
  // and 500 ms.
  const auto secs = floor<seconds>(t);
  const auto millis = floor<milliseconds>(t) - secs;
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> utc(
      g_date_time_new_from_unix_utc(secs.time_since_epoch().count()), &g_date_time_unref);
  if (!utc) throw std::out_of_range("instant outside the years 1..9999");
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> local(g_date_time_to_timezone(utc.get(), zone),
                                                                 &g_date_time_unref);
  // The zone's offset can push an instant near either end of the range out of it, even though the
  // UTC form was accepted.
  if (!local) throw std::out_of_range("instant outside the years 1..9999");
  LocalDateTime out;
  g_date_time_get_ymd(local.get(), &out.year, &out.month, &out.day);
  out.hour = g_date_time_get_hour(local.get());
  out.minute = g_date_time_get_minute(local.get());
  out.second = g_date_time_get_second(local.get());
  out.millisecond = static_cast<int>(millis.count());
  out.weekday = g_date_time_get_day_of_week(local.get());
  // GLib gives the offset in microseconds: 3600000000 becomes 3600.
  out.utcOffsetSeconds = g_date_time_get_utc_offset(local.get()) / G_TIME_SPAN_SECOND;
  return out;
}

}  // namespace

// The temporary Zone lives until the end of the full expression, so the raw pointer stays valid
// during the call.
LocalDateTime toLocal(TimePoint t, std::string_view tzId) { return toLocalIn(zoneFor(tzId).get(), t); }

TimePoint fromLocal(int year, int month, int day, int hour, int minute, int second, std::string_view tzId) {
  return fromLocalIn(zoneFor(tzId).get(), year, month, day, hour, minute, second);
}

TimePoint localMidnight(TimePoint t, std::string_view tzId) {
  Zone zone = zoneFor(tzId);
  const LocalDateTime local = toLocalIn(zone.get(), t);
  return fromLocalIn(zone.get(), local.year, local.month, local.day, 0, 0, 0);
}

int weekday(TimePoint t, std::string_view tzId) { return toLocal(t, tzId).weekday; }

TimePoint addLocalDays(TimePoint t, int days, std::string_view tzId) {
  Zone zone = zoneFor(tzId);
  const LocalDateTime local = toLocalIn(zone.get(), t);
  // Going through sys_days carries across months and years: 31 January plus 1 day becomes 1
  // February.
  const year_month_day target{
      sys_days(year_month_day{std::chrono::year{local.year}, std::chrono::month{static_cast<unsigned>(local.month)},
                              std::chrono::day{static_cast<unsigned>(local.day)}}) +
      std::chrono::days{days}};
  const TimePoint whole =
      fromLocalIn(zone.get(), static_cast<int>(target.year()), static_cast<int>(static_cast<unsigned>(target.month())),
                  static_cast<int>(static_cast<unsigned>(target.day())), local.hour, local.minute, local.second,
                  local.utcOffsetSeconds);
  // fromLocalIn works in whole seconds, so the fraction of t is added back here.
  return whole + (t - floor<seconds>(t));
}

// The empty id needs its own test, because findZone would answer it with the local zone.
bool isValidTimeZone(std::string_view tzId) { return !tzId.empty() && findZone(tzId) != nullptr; }

std::string localTimeZoneId() {
  Zone local = adopt(g_time_zone_new_local());
  const char* id = g_time_zone_get_identifier(local.get());
  // The identifier belongs to the zone, so it is copied before local releases it.
  return id && *id ? std::string(id) : std::string("UTC");
}

std::optional<std::string> localTimeZoneIdIfKnown() {
  std::string id = localTimeZoneId();
  if (id == "UTC") return std::nullopt;
  return id;
}

const std::vector<std::string>& timeZoneIds() {
  // Built once and kept for the process: the pickers hold references into it.
  static const auto* ids = [] {
    // Never freed, so references to the list stay valid even while static objects are destroyed at
    // exit.
    auto* list = new std::vector<std::string>;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> zones(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    // If ICU cannot open the enumeration, the list stays empty rather than throwing.
    if (U_SUCCESS(status) && zones) {
      while (const char* id = zones->next(nullptr, status)) {
        if (U_FAILURE(status)) break;
        list->emplace_back(id);
      }
    }
    std::sort(list->begin(), list->end());
    return list;
  }();
  return *ids;
}

}  // namespace base::i18n
