/*
 * Checks the conversions between date text, a DateTime of microseconds with a UTC flag, and the
 * calendar fields of a CivilTime. parseDateTime gives an empty result for text it refuses, and
 * formatDateTime writes a form that parses back to the same value within the supported range.
 * civilTimeOf and dateTimeOf are checked over the whole 64-bit range, which is wider than what the
 * parser accepts. The tests share no state and can run in any order.
 */
#include "ulvi_common/data/network/wire/date_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace ulvi::wire {
namespace {

TEST(DateTimeTest, ParsesAndWritesBack) {
  struct Case {
    const char* text;
    const char* written;
  };
  // An offset is taken off to reach UTC: 12:00 at +02:00 becomes 10:00Z, and 12:00 at -0130
  // becomes 13:30Z. The fraction is written with three digits when these are enough and with six
  // otherwise, so .5 becomes .500 while .000100 stays. Years outside four digits get a sign and
  // six digits. In 2024030110 the year takes 202403, which leaves month 01 and day 10.
  const Case cases[] = {
      {"2024-03-01T10:00:00Z", "2024-03-01T10:00:00.000Z"},
      {"2024-03-01T12:00:00+02:00", "2024-03-01T10:00:00.000Z"},
      {"2024-03-01T12:00:00-0130", "2024-03-01T13:30:00.000Z"},
      {"2024-03-01T12:00:00 +02", "2024-03-01T10:00:00.000Z"},
      {"2024-03-01T00:30:00+01:00", "2024-02-29T23:30:00.000Z"},
      {"2024-03-01 12:00:00.5z", "2024-03-01T12:00:00.500Z"},
      {"2024-03-01T12:00:00,25Z", "2024-03-01T12:00:00.250Z"},
      {"2024-03-01T12:00:00.123456Z", "2024-03-01T12:00:00.123456Z"},
      {"2024-03-01T12:00:00.1234569Z", "2024-03-01T12:00:00.123456Z"},  // digits past six are dropped
      {"2024-03-01T12:00:00.000100Z", "2024-03-01T12:00:00.000100Z"},
      {"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"},
      // No zone: local time, written back without a zone.
      {"2024-03-01T12:00:00", "2024-03-01T12:00:00.000"},
      {"2024-03-01T12", "2024-03-01T12:00:00.000"},
      {"20240301T1230", "2024-03-01T12:30:00.000"},
      {"2024-03-01", "2024-03-01T00:00:00.000"},
      // Six-digit and signed years.
      {"+002024-03-01T00:00:00Z", "2024-03-01T00:00:00.000Z"},
      {"+012345-01-01T00:00:00Z", "+012345-01-01T00:00:00.000Z"},
      {"-0001-12-31T00:00:00Z", "-0001-12-31T00:00:00.000Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
      // Without hyphens the year takes as many digits as leave a full match.
      {"2024030110", "+202403-01-10T00:00:00.000"},
  };
  for (const auto& c : cases) {
    auto parsed = parseDateTime(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(formatDateTime(*parsed), c.written) << c.text;
    // Reading the written form again must give the same microseconds and the same UTC flag, so
    // writing loses nothing that the parser kept.
    EXPECT_EQ(parseDateTime(formatDateTime(*parsed)), parsed) << c.text;
  }
}

TEST(DateTimeTest, RejectsTextOutsideTheGrammarOrTheCalendar) {
  // Nothing is rounded or carried over: hour 24 does not become the next day, second 60 is
  // refused, and 29 February is refused in 2023 although 2024 has one. Fields need their full
  // width, a T needs an hour after it, and no text may stand before or after the date.
  const char* rejected[] = {
      "",
      "2024-3-01",
      "24-03-01",
      "2024-03-01T",
      "2024-03-01Z",  // a zone needs a time
      "2024-03-01t10:00",
      " 2024-03-01",
      "2024-03-01T10:00:00Zjunk",
      "2024-03-01T10:00:00.Z",
      "2024-03-01T1a:00:00Z",
      "2024-03-01T10:00:00ZZ",
      "2024-02-30T10:00:00.000Z",
      "2024-03-01T10:00:00.000+",
      "2024-03-01T10:00:00+2",
      "2024-03-01T10:00:00+02:0",
      "2024-03-01T10:0",
      "2024-13-01",
      "2024-00-10",
      "2023-02-29",
      "2024-04-31",
      "2024-03-00",
      "2024-03-01T24:00:00",
      "2024-03-01T10:60",
      "2024-03-01T10:00:60",
      "2024-03-01T10:00:00+24:00",
      "2024-03-01T10:00:00+02:60",
      "+999999-12-31T00:00:00Z",  // beyond the representable range
      "-999999-01-01",
  };
  for (const char* text : rejected) EXPECT_FALSE(parseDateTime(text)) << '"' << text << '"';
}

TEST(DateTimeTest, UtcAndLocalValuesStayApart) {
  // The offset itself is not kept, so two spellings of one instant are equal.
  EXPECT_EQ(parseDateTime("2024-03-01T12:00:00+02:00"), parseDateTime("2024-03-01T10:00:00Z"));
  // The fields are the same but the UTC flag differs, and equality takes the flag into account.
  EXPECT_NE(parseDateTime("2024-03-01T10:00:00"), parseDateTime("2024-03-01T10:00:00Z"));
  EXPECT_FALSE(parseDateTime("2024-03-01T10:00:00")->utc);
}

TEST(DateTimeTest, RangeEndsRoundTripWithSixDigitYears) {
  for (std::int64_t micros : {kMaxDateTimeMicros, -kMaxDateTimeMicros}) {
    const DateTime value{micros, true};
    const std::string text = formatDateTime(value);
    // Both ends of the range have six-digit years, which are written with a sign in front, a plus
    // included.
    EXPECT_EQ(text[0], micros > 0 ? '+' : '-') << text;
    EXPECT_EQ(parseDateTime(text), value) << text;
  }
  // Any value a caller builds can be written.
  EXPECT_EQ(formatDateTime({INT64_MIN, false}).substr(0, 8), "-290308-");
}

TEST(DateTimeTest, CivilFieldsOfEverySixtyFourBitValueRoundTrip) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // The extremes are where arithmetic could overflow. The value -1 needs rounding down and not
  // towards zero: it is the last microsecond of 1969, not a moment of 1970.
  for (std::int64_t micros :
       {kMin, kMin + 1, -kMaxDateTimeMicros, std::int64_t{-1}, std::int64_t{0}, kMaxDateTimeMicros, kMax - 1, kMax}) {
    const CivilTime c = civilTimeOf({micros, true});
    EXPECT_EQ(dateTimeOf(c, true).micros, micros) << micros;
  }
  const CivilTime first = civilTimeOf({kMin, true});
  EXPECT_EQ(first.year, -290308);
  EXPECT_EQ(formatDateTime({kMin, true}), "-290308-12-21T19:59:05.224192Z");
  EXPECT_EQ(formatDateTime({kMax, true}), "+294247-01-10T04:00:54.775807Z");
  // Fields beyond the range saturate instead of wrapping.
  EXPECT_EQ(dateTimeOf({.year = 300'000}, true).micros, kMax);
  // The smallest possible year would overflow if it were multiplied into days or microseconds
  // before being checked against the range.
  EXPECT_EQ(dateTimeOf({.year = std::numeric_limits<std::int64_t>::min()}, true).micros, kMin);
}

}  // namespace
}  // namespace ulvi::wire
