#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::i18n {

// Local wall time through GLib's time-zone database (GTimeZone): g++ 12 has no chrono zones.
// Everywhere below a zone is an IANA id ("Europe/Brussels", "UTC"); an empty id is the machine's local
// zone (TZ, else /etc/localtime). An id GLib does not know throws std::invalid_argument, an instant or
// date outside the years 1..9999 std::out_of_range. Safe to call from any thread.

using TimePoint = std::chrono::system_clock::time_point;

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;                    // 1 = Monday .. 7 = Sunday
  std::int64_t utcOffsetSeconds = 0;  // local minus UTC: +3600 for CET, +7200 for CEST

  bool operator==(const LocalDateTime&) const = default;
};

// The local date and time of `t` in the zone.
LocalDateTime toLocal(TimePoint t, std::string_view tzId = "");

// The instant of a local wall time. A time that occurs twice (the hour repeated when clocks go back)
// gives the earlier instant; a time that does not exist (skipped when clocks go forward) is moved forward
// by the length of the gap (02:30 on a day that jumps from 02:00 to 03:00 is 03:30).
// Throws std::invalid_argument for a field out of its range (month 13, 31 April, hour 24, ...).
TimePoint fromLocal(int year, int month, int day, int hour, int minute, int second, std::string_view tzId = "");

// The first instant of the local day `t` falls in (usually 00:00; 01:00 where a day starts with a jump).
TimePoint localMidnight(TimePoint t, std::string_view tzId = "");

// 1 = Monday .. 7 = Sunday, of the local day `t` falls in.
int weekday(TimePoint t, std::string_view tzId = "");

// The same local wall time `days` later (or earlier when negative): across a daylight-saving change this
// is 23 or 25 hours per day, not 24. Sub-second parts are kept. When the wall time does not exist or
// occurs twice on the target day it is resolved as fromLocal does, keeping `t`'s UTC offset if it can.
TimePoint addLocalDays(TimePoint t, int days, std::string_view tzId = "");

// Whether GLib knows `tzId` as a zone (an IANA id, or what g_time_zone_new_identifier accepts, such as
// "+02:00"). False for an empty id.
bool isValidTimeZone(std::string_view tzId);

// The identifier of the machine's local zone as GLib sees it ("Europe/Brussels", "Etc/UTC"; "UTC" when
// it cannot tell).
std::string localTimeZoneId();

// The machine's zone when GLib can tell it; none where localTimeZoneId falls back to "UTC".
std::optional<std::string> localTimeZoneIdIfKnown();

// ICU's canonical IANA location zones ("Africa/Abidjan" .. "Pacific/Wallis"), alphabetical; computed once.
const std::vector<std::string>& timeZoneIds();

}  // namespace base::i18n
