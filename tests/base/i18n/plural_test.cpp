/*
 * Checks the plural category chosen for a locale and a count, including region tags, fractions and
 * tags without rules.
 */
#include "base/i18n/plural.h"

#include <gtest/gtest.h>

using base::i18n::pluralCategory;

TEST(PluralCategory, Table) {
  struct Case {
    const char* locale;
    double count;
    const char* expected;
  };
  // French puts 0 and 1.5 under "one" where English says "other"; an unknown or malformed tag
  // gives "other" even for 1.
  const Case cases[] = {
      {"en", 1, "one"}, {"en", 0, "other"}, {"en", 2, "other"}, {"en", 1.5, "other"}, {"en-US", 1, "one"},
      {"fr", 0, "one"}, {"fr", 1, "one"},   {"fr", 1.5, "one"}, {"fr", 2, "other"},   {"fr_BE", 1, "one"},
      {"nl", 1, "one"}, {"nl", 0, "other"}, {"nl", 5, "other"}, {"ar", 0, "zero"},    {"ar", 2, "two"},
      {"ar", 3, "few"}, {"ar", 11, "many"}, {"xx", 1, "other"}, {"!!", 1, "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pluralCategory(c.locale, c.count), c.expected) << c.locale << " " << c.count;
  }
}
