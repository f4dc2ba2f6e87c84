#include "ulvi_common/data/network/wire/date_time.h"

#include <cstdlib>
#include <limits>

namespace ulvi::wire {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
constexpr std::int64_t kMaxDays = kMaxDateTimeMicros / kMicrosPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm), valid for any int64 year
// whose day count fits.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

constexpr bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int daysInMonth(std::int64_t y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The fields the grammar found, before range checks.
struct Fields {
  bool negativeYear = false;
  std::int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
  bool zone = false;
  int offsetSign = 0, offsetHour = 0, offsetMinute = 0;
};

class Cursor {
 public:
  Cursor(std::string_view s, std::size_t pos) : s_(s), pos_(pos) {}
  bool atEnd() const { return pos_ == s_.size(); }
  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool twoDigits(int& out) {
    if (pos_ + 2 > s_.size() || !isDigit(s_[pos_]) || !isDigit(s_[pos_ + 1])) return false;
    out = (s_[pos_] - '0') * 10 + (s_[pos_ + 1] - '0');
    pos_ += 2;
    return true;
  }
  // An optional separator followed by two digits; nothing is consumed unless both fit.
  bool optionalPair(char sep, int& out) {
    Cursor probe = *this;
    probe.take(sep);
    if (!probe.twoDigits(out)) return false;
    *this = probe;
    return true;
  }
  bool fraction(int& micro) {
    if (!(peek('.') || peek(','))) return true;  // none
    std::size_t p = pos_ + 1;
    if (p >= s_.size() || !isDigit(s_[p])) return false;
    int value = 0, digits = 0;
    for (; p < s_.size() && isDigit(s_[p]); ++p) {
      if (digits < 6) {
        value = value * 10 + (s_[p] - '0');
        ++digits;
      }
    }
    for (; digits < 6; ++digits) value *= 10;
    micro = value;
    pos_ = p;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t pos_;
};

// Everything after the year digits; true when the grammar matches to the end of the text.
bool parseAfterYear(std::string_view text, std::size_t pos, Fields& f) {
  Cursor c(text, pos);
  c.take('-');
  if (!c.twoDigits(f.month)) return false;
  c.take('-');
  if (!c.twoDigits(f.day)) return false;
  if (c.atEnd()) return true;
  if (!c.take('T') && !c.take(' ')) return false;
  if (!c.twoDigits(f.hour)) return false;
  if (c.optionalPair(':', f.minute) && c.optionalPair(':', f.second)) {
    if (!c.fraction(f.micro)) return false;
  }
  if (c.atEnd()) return true;
  Cursor zone = c;
  zone.take(' ');
  if (zone.take('Z') || zone.take('z')) {
    f.zone = true;
    return zone.atEnd();
  }
  if (zone.take('+')) {
    f.offsetSign = 1;
  } else if (zone.take('-')) {
    f.offsetSign = -1;
  } else {
    return false;
  }
  if (!zone.twoDigits(f.offsetHour)) return false;
  zone.optionalPair(':', f.offsetMinute);
  f.zone = true;
  return zone.atEnd();
}

// The grammar proper; the year takes as many digits (6 down to 4) as let the rest match, the way a greedy
// regular expression backtracks.
bool parseFields(std::string_view text, Fields& f) {
  std::size_t pos = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    f.negativeYear = text[0] == '-';
    pos = 1;
  }
  std::size_t digits = 0;
  while (pos + digits < text.size() && digits < 6 && isDigit(text[pos + digits])) ++digits;
  for (std::size_t len = digits; len >= 4; --len) {
    Fields candidate = f;
    if (!parseAfterYear(text, pos + len, candidate)) continue;
    candidate.year = 0;
    for (std::size_t i = 0; i < len; ++i) candidate.year = candidate.year * 10 + (text[pos + i] - '0');
    if (candidate.negativeYear) candidate.year = -candidate.year;
    f = candidate;
    return true;
  }
  return false;
}

// The form servers send ("2024-03-01T02:15:00.000Z": four-digit year, every separator, an optional fraction
// and an optional Z), read at fixed places. Only when the text has exactly that form, which the grammar reads
// into the same fields; any other text is left to it.
bool quickFields(std::string_view text, Fields& f) {
  const std::size_t n = text.size();
  if (n < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' ||
      text[16] != ':')
    return false;
  const char* p = text.data();
  const auto two = [p](std::size_t at, int& out) {
    if (!isDigit(p[at]) || !isDigit(p[at + 1])) return false;
    out = (p[at] - '0') * 10 + (p[at + 1] - '0');
    return true;
  };
  int high = 0, low = 0;
  if (!two(0, high) || !two(2, low) || !two(5, f.month) || !two(8, f.day) || !two(11, f.hour) || !two(14, f.minute) ||
      !two(17, f.second))
    return false;
  std::size_t at = 19;
  if (at < n && (p[at] == '.' || p[at] == ',')) {
    std::size_t q = at + 1;
    int value = 0, digits = 0;
    for (; q < n && isDigit(p[q]); ++q) {
      if (digits < 6) {
        value = value * 10 + (p[q] - '0');
        ++digits;
      }
    }
    if (q == at + 1) return false;
    static constexpr int kScale[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
    f.micro = value * kScale[digits];
    at = q;
  }
  if (at < n && (p[at] == 'Z' || p[at] == 'z')) {
    f.zone = true;
    ++at;
  }
  if (at != n) return false;
  f.year = high * 100 + low;
  return true;
}

}  // namespace

std::optional<DateTime> parseDateTime(std::string_view text) {
  Fields f;
  if (!quickFields(text, f)) {
    f = Fields{};
    if (!parseFields(text, f)) return std::nullopt;
  }
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month)) return std::nullopt;
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  if (f.offsetHour > 23 || f.offsetMinute > 59) return std::nullopt;
  const std::int64_t days = daysFromCivil(f.year, f.month, f.day);
  // Checked before multiplying: a six-digit year would overflow the microsecond count.
  if (days < -kMaxDays - 1 || days > kMaxDays + 1) return std::nullopt;
  std::int64_t micros =
      days * kMicrosPerDay + ((f.hour * 60LL + f.minute) * 60 + f.second) * kMicrosPerSecond + f.micro;
  if (f.zone) micros -= f.offsetSign * (f.offsetHour * 60LL + f.offsetMinute) * 60 * kMicrosPerSecond;
  if (micros < -kMaxDateTimeMicros || micros > kMaxDateTimeMicros) return std::nullopt;
  return DateTime{micros, f.zone};
}

CivilTime civilTimeOf(const DateTime& value) {
  const std::int64_t days = floorDiv(value.micros, kMicrosPerDay);
  // The remainder straight from %, not micros - days * kMicrosPerDay: that product leaves the 64-bit range
  // on the smallest values.
  std::int64_t rest = value.micros % kMicrosPerDay;
  if (rest < 0) rest += kMicrosPerDay;
  CivilTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.micro = static_cast<int>(rest % kMicrosPerSecond);
  rest /= kMicrosPerSecond;
  t.second = static_cast<int>(rest % 60);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.hour = static_cast<int>(rest / 3600);
  return t;
}

DateTime dateTimeOf(const CivilTime& t, bool utc) {
  // Summed in 128 bits and saturated, so that the fields of any 64-bit value (civilTimeOf's extremes
  // included) come back exactly and absurd years give the nearest end rather than a wrapped value.
  constexpr std::int64_t kYearBound = 1'000'000'000;
  const std::int64_t year = t.year < -kYearBound ? -kYearBound : t.year > kYearBound ? kYearBound : t.year;
  const __int128 micros = static_cast<__int128>(daysFromCivil(year, t.month, t.day)) * kMicrosPerDay +
                          ((t.hour * 60LL + t.minute) * 60 + t.second) * kMicrosPerSecond + t.micro;
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  return DateTime{micros < kMin ? kMin : micros > kMax ? kMax : static_cast<std::int64_t>(micros), utc};
}

std::string formatDateTime(const DateTime& value) {
  const CivilTime t = civilTimeOf(value);
  std::string out;
  out.reserve(32);
  auto digits = [&out](std::int64_t v, int width) {
    char buf[24];
    int n = 0;
    do {
      buf[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
  };
  const std::int64_t absYear = t.year < 0 ? -t.year : t.year;
  if (t.year >= -9999 && t.year <= 9999) {
    if (t.year < 0) out += '-';
    digits(absYear, 4);
  } else {
    out += t.year < 0 ? '-' : '+';
    digits(absYear, 6);
  }
  out += '-';
  digits(t.month, 2);
  out += '-';
  digits(t.day, 2);
  out += 'T';
  digits(t.hour, 2);
  out += ':';
  digits(t.minute, 2);
  out += ':';
  digits(t.second, 2);
  out += '.';
  digits(t.micro / 1000, 3);
  if (t.micro % 1000 != 0) digits(t.micro % 1000, 3);
  if (value.utc) out += 'Z';
  return out;
}

}  // namespace ulvi::wire
