#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace base::i18n {

// Formats `t` with an ICU/CLDR date pattern ("dd/MM/yyyy HH:mm", "EEEE d MMMM yyyy", "HH:mm zzzz")
// in `locale` (ICU id or BCP 47 tag; empty: ICU's default locale) and the IANA zone `timeZoneId`
// (empty: the machine's local zone, the one localTimeZoneId() names). Names of months and days, digits
// and calendar are the locale's. The result is UTF-8.
// Throws std::invalid_argument for a zone ICU does not know or a pattern it rejects.
// Formatters are built once per (pattern, locale, zone) and kept; safe to call from any thread.
std::string formatDate(std::chrono::system_clock::time_point t, std::string_view pattern, std::string_view locale,
                       std::string_view timeZoneId = "");

// The same with a skeleton ("yMMMd", "Hm", "yMMMMEEEEd"): the fields wanted, in no order; ICU picks
// the locale's own pattern for them (DateTimePatternGenerator), e.g. "yMMMd" is "Dec 14, 2026" in en_US
// and "14 déc. 2026" in fr.
std::string formatDateSkeleton(std::chrono::system_clock::time_point t, std::string_view skeleton,
                               std::string_view locale, std::string_view timeZoneId = "");

// The pattern ICU picks for `skeleton` in `locale` (what formatDateSkeleton formats with).
std::string bestDatePattern(std::string_view skeleton, std::string_view locale);

}  // namespace base::i18n
