/*
 * Checks the number, integer and percent formatters against exact strings per locale, so that
 * grouping marks, decimal marks, rounding and spacing are all pinned.
 */
#include "base/i18n/number_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace base::i18n;

// fr groups with U+202F NARROW NO-BREAK SPACE and puts U+00A0 NO-BREAK SPACE before "%" (ICU 72 / CLDR 42).
TEST(FormatNumber, Table) {
  struct Case {
    double value;
    const char* locale;
    int minFraction, maxFraction;
    const char* expected;
  };
  // 1234.567 cut to two decimals gives 1.234,57, while 0.125, which a double holds exactly, is a
  // true tie and goes to the even digit: 0.12, not 0.13.
  const Case cases[] = {
      {1234.5, "en", 0, 2, "1,234.5"},
      {1234.5, "nl", 0, 2, "1.234,5"},
      {1234.5, "fr", 0, 2, "1\u202F234,5"},
      {1234.5, "en", 2, 2, "1,234.50"},
      {1234.567, "nl", 0, 2, "1.234,57"},
      {0.125, "en", 0, 2, "0.12"},  // half-even
      {-3, "en", 1, 3, "-3.0"},
      {1234.5, "de-CH", 0, 2, "1\u2019234.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.locale, c.minFraction, c.maxFraction), c.expected) << c.value << " " << c.locale;
  }
  // A minimum above the maximum is refused with an exception, not swapped or clamped.
  EXPECT_THROW((void)formatNumber(1, "en", 3, 2), std::invalid_argument);
}

TEST(FormatInteger, Table) {
  EXPECT_EQ(formatInteger(1234, "en"), "1,234");
  EXPECT_EQ(formatInteger(-1234567, "nl"), "-1.234.567");
  EXPECT_EQ(formatInteger(1234, "fr"), "1\u202F234");
  EXPECT_EQ(formatInteger(999, "fr"), "999");
}

TEST(FormatPercent, Table) {
  EXPECT_EQ(formatPercent(0.25, "en"), "25%");
  EXPECT_EQ(formatPercent(0.25, "nl"), "25%");
  EXPECT_EQ(formatPercent(0.25, "fr"), "25\u00A0%");
  // The input is a ratio: 0.125 is 12.5 percent, and the third argument keeps that one decimal.
  EXPECT_EQ(formatPercent(0.125, "en", 1), "12.5%");
  EXPECT_EQ(formatPercent(0.125, "fr", 1), "12,5\u00A0%");
}
