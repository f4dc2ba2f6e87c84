/*
 * Builds one complete statistics model from constants; only the dates depend on the clock and the
 * time zone. The current instant is first turned into local wall-clock microseconds, from which
 * seven day keys and their labels are derived. The four daily series share those keys, and the
 * four hourly series come from small rules evaluated for hours 0 to 23.
 */
#include "tevra/presentation/my_app/utils/deep_links/demo_statistics.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace tevra::presentation::my_app {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

ulvi::TimeData minutes(std::int64_t m) { return ulvi::TimeData{0, 0, m, std::nullopt}; }

// The last five arguments are all plain integers, so their order matters: falls, fall rate in
// minutes, BE, LTM, NBR. Room 101 below reads as 3 falls, a rate of 15 minutes, then 8, 2 and 1.
ulvi::RoomAlertsModel room(const char* oid, const char* name, std::int64_t falls, std::int64_t rate, std::int64_t be,
                           std::int64_t ltm, std::int64_t nbr) {
  ulvi::RoomAlertsModel r;
  r.roomOid = oid;
  r.roomName = name;
  r.estimatedFallsCount = falls;
  r.fallRate = minutes(rate);
  r.totalBEAlerts = be;
  r.totalLTMAlerts = ltm;
  r.totalNBRAlerts = nbr;
  return r;
}

// `now` on the local wall clock of `timeZone`, as a local date-time value.
ulvi::wire::DateTime localNow(std::chrono::system_clock::time_point now, const char* timeZone) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  GTimeZone* zone = timeZone ? g_time_zone_new_identifier(timeZone) : g_time_zone_new_local();
  // GLib returns null for an identifier it cannot load; UTC then stands in.
  if (!zone) zone = g_time_zone_new_utc();
  // GLib takes whole seconds here, which is enough to find the offset. The fraction is not lost,
  // because the offset is added to the full microsecond count.
  GDateTime* utc = g_date_time_new_from_unix_utc(micros / 1'000'000);
  GDateTime* local = g_date_time_to_timezone(utc, zone);
  const std::int64_t offset = g_date_time_get_utc_offset(local);  // microseconds
  g_date_time_unref(local);
  g_date_time_unref(utc);
  g_time_zone_unref(zone);
  // With a zone one hour ahead of UTC, 12:00 UTC gains 3,600,000,000 microseconds and so reads as
  // 13:00.
  return ulvi::wire::DateTime{micros + offset, false};
}

// The index in the result is the hour, so the output always has 24 entries, in step with the hour
// labels. A plain function pointer is enough because the rules capture nothing.
std::vector<std::int64_t> byHour(std::int64_t (*rule)(int hour)) {
  std::vector<std::int64_t> out;
  for (int h = 0; h < 24; ++h) out.push_back(rule(h));
  return out;
}

std::int64_t evenOdd(int h, std::int64_t even, std::int64_t odd) { return h % 2 == 0 ? even : odd; }

}  // namespace

std::vector<std::int64_t> demoHourlyFalls() {
  return byHour([](int h) -> std::int64_t {
    if (h == 5 || h == 7) return 8;
    if (h == 6) return 10;
    if (h == 17 || h == 19) return 6;
    if (h == 18) return 9;
    // Even hours give 2 and odd hours 3, so the value is 2 at 8:00 and 3 at 9:00.
    if (h >= 8 && h <= 16) return evenOdd(h, 2, 3);
    return 0;
  });
}

std::vector<std::int64_t> demoHourlyBedExits() {
  return byHour([](int h) -> std::int64_t {
    if (h == 6 || h == 8) return 12;
    if (h == 7) return 16;
    // Must stay ahead of the 14 to 19 range, which would otherwise turn this peak of 11 into 8.
    if (h == 16) return 11;
    if (h >= 14 && h <= 19) return 8;
    if (h >= 9 && h <= 13) return evenOdd(h, 4, 5);
    return 0;
  });
}

std::vector<std::int64_t> demoHourlyLongTermMissing() {
  return byHour([](int h) -> std::int64_t {
    // Cycles through 3, 4 and 5: hour 8 gives 5, hour 9 gives 3 and hour 10 gives 4.
    if (h >= 8 && h <= 18) return 3 + h % 3;
    if (h >= 19 && h <= 22) return evenOdd(h, 2, 3);
    return 0;
  });
}

std::vector<std::int64_t> demoHourlyNoBedReturn() {
  return byHour([](int h) -> std::int64_t {
    // Hour 9 gives 3 and hour 10 gives 2; from 18 on the level drops to 1 for even and 2 for odd
    // hours.
    if (h >= 9 && h <= 17) return evenOdd(h, 2, 3);
    if (h >= 18 && h <= 21) return evenOdd(h, 1, 2);
    return 0;
  });
}

ulvi::StatisticsModelPtr buildDemoStatistics(std::chrono::system_clock::time_point now, const char* timeZone) {
  auto model = std::make_shared<ulvi::StatisticsModel>();
  // Each total equals the sum of its daily array below, for example falls 4+2+5+3+6+2+4 = 26.
  // Change both together, or the chart and the totals disagree.
  model->estimatedFallsCount = 26;
  model->totalBEAlerts = 87;
  model->totalLTMAlerts = 38;
  model->totalNBRAlerts = 19;
  model->callResponseTime = ulvi::SimpleStatsModel{minutes(3), minutes(2), minutes(1)};
  model->alertResponseTime = ulvi::SimpleStatsModel{minutes(5), minutes(4), minutes(2)};
  model->roomAlerts = {room("room-001", "Chambre 101", 3, 15, 8, 2, 1),
                       room("room-002", "Chambre 102", 2, 12, 12, 5, 0),
                       room("room-003", "Chambre 103", 4, 8, 15, 8, 3), room("room-004", "Chambre 104", 1, 20, 6, 4, 2),
                       room("room-005", "Chambre 105", 2, 18, 4, 4, 2)};

  // Oldest first: day -6 to day 0.
  constexpr std::array<std::int64_t, 7> kFalls{4, 2, 5, 3, 6, 2, 4};
  constexpr std::array<std::int64_t, 7> kBedExits{9, 15, 12, 14, 18, 8, 11};
  constexpr std::array<std::int64_t, 7> kLongTermMissing{3, 7, 5, 6, 8, 4, 5};
  constexpr std::array<std::int64_t, 7> kNoBedReturn{1, 4, 2, 3, 5, 2, 2};
  const auto today = localNow(now, timeZone);
  ulvi::EventHistoryData history;
  ulvi::DateCounts fall, be, ltm, nbr;
  for (int i = 0; i < 7; ++i) {
    // Index 0 lies six days back and index 6 is today. Whole days are subtracted from wall-clock
    // time, so the time of day stays the same even across a daylight saving change. For 10 March
    // the labels run from "04/03" to "10/03".
    const ulvi::wire::DateTime day{today.micros - (6 - i) * kMicrosPerDay, false};
    const auto civil = ulvi::wire::civilTimeOf(day);
    char label[16];
    std::snprintf(label, sizeof label, "%02d/%02d", civil.day, civil.month);
    history.dates.emplace_back(label);
    // The same key goes into all four maps, so the series line up with each other and with the
    // label of this day.
    fall[day] = kFalls[i];
    be[day] = kBedExits[i];
    ltm[day] = kLongTermMissing[i];
    nbr[day] = kNoBedReturn[i];
  }
  history.fall = std::move(fall);
  history.be = std::move(be);
  history.ltm = std::move(ltm);
  history.nbr = std::move(nbr);

  ulvi::HourlyDistributionData hourly;
  std::vector<std::string> hours;
  for (int h = 0; h < 24; ++h) {
    char label[16];
    std::snprintf(label, sizeof label, "%02d", h);
    hours.emplace_back(label);
  }
  hourly.hours = std::move(hours);
  hourly.fall = demoHourlyFalls();
  hourly.be = demoHourlyBedExits();
  hourly.ltm = demoHourlyLongTermMissing();
  hourly.nbr = demoHourlyNoBedReturn();
  model->graphData = ulvi::StatisticsGraphData{std::move(history), std::move(hourly)};
  return model;
}

}  // namespace tevra::presentation::my_app
