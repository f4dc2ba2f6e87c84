#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ulvi::wire {

// An instant with microsecond precision, held either in UTC or on the local wall clock.
// A local value is never converted here: `micros` then counts microseconds from 1970-01-01T00:00:00 of the
// local wall clock, so it is read and written back exactly as the server sent it. Two values are equal when
// both are UTC or both local and they denote the same instant.
struct DateTime {
  std::int64_t micros = 0;
  bool utc = true;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Calendar fields of a value, proleptic Gregorian; year 0 is 1 BC.
struct CivilTime {
  std::int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micro = 0;  // 0..999999
};

// The range a parsed value may take: 100,000,000 days either side of the epoch (about 273,790 years).
inline constexpr std::int64_t kMaxDateTimeMicros = 8'640'000'000'000'000'000;

// Parses the ISO-8601 subset the servers send:
//   date   [+-]YYYY[YY] MM DD, with or without hyphens
//   time   optional: 'T' or ' ', HH, then optional MM and SS (each with or without ':'), then an optional
//          fraction after '.' or ',' of any length (the first six digits count, the rest are ignored)
//   zone   optional and only after a time: 'Z' or 'z', or [+-]HH[[:]MM], optionally after one space
// With a zone the result is UTC (the offset applied); without one it is local time; a date alone is local
// midnight. Nothing else is accepted, and out-of-range fields (month 13, 30 February, 24:00, offset 24:00)
// are rejected rather than rolled over. Pure and thread-safe.
std::optional<DateTime> parseDateTime(std::string_view text);

// Writes YYYY-MM-DDTHH:MM:SS.mmm, then three more digits when the microseconds are not zero, then 'Z' for a
// UTC value and nothing for a local one. Years outside -9999..9999 take six digits and a sign. Never fails.
std::string formatDateTime(const DateTime& value);

// Exact for every 64-bit value.
CivilTime civilTimeOf(const DateTime& value);
// Fields are taken as given (the caller keeps them in range); `utc` says how the value is held. A result
// beyond the 64-bit range saturates at its nearest end.
DateTime dateTimeOf(const CivilTime& fields, bool utc);

}  // namespace ulvi::wire
