/*
 * Checks the order and the filter of the time zone picker, the zone list behind it and the lookup
 * of the machine's own zone. The ordering functions take the selected and the system zone as
 * arguments, so their tests do not depend on the machine. The last test does, and therefore
 * changes the process's TZ variable and puts it back.
 */
#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/i18n/local_time.h"

namespace tevra::admin::care_units {
namespace {

using List = std::vector<std::string>;

TEST(TimezoneOrder, SelectedFirstSystemSecondNothingAdded) {
  const List offered = {"Africa/Abidjan", "America/New_York", "Europe/Brussels", "Europe/Paris"};
  struct Case {
    std::string selected, system;
    List expected;
  };
  // With Brussels selected and Paris as the system zone, those two lead and the rest keep their
  // order. When both are the same zone it is listed once, and a selected zone that is not offered
  // is not inserted.
  const std::vector<Case> cases = {
      {"Europe/Brussels", "Europe/Paris", {"Europe/Brussels", "Europe/Paris", "Africa/Abidjan", "America/New_York"}},
      {"Europe/Paris", "Europe/Paris", {"Europe/Paris", "Africa/Abidjan", "America/New_York", "Europe/Brussels"}},
      // The machine's zone under a name the list lacks: only the selected one moves.
      {"Europe/Paris", "CET", {"Europe/Paris", "Africa/Abidjan", "America/New_York", "Europe/Brussels"}},
      {"Mars/Olympus", "CET", offered},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sortedTimeZones(offered, c.selected, c.system), c.expected) << c.selected << " / " << c.system;
  }
}

TEST(TimezoneOrder, FilterIsACaseBlindSubstringOverTheOrderedList) {
  const List offered = {"America/New_York", "Europe/Brussels", "Europe/Paris"};
  EXPECT_EQ(filterTimeZones(offered, "Europe/Paris", "Europe/Brussels", ""),
            (List{"Europe/Paris", "Europe/Brussels", "America/New_York"}));
  EXPECT_EQ(filterTimeZones(offered, "Europe/Paris", "Europe/Brussels", "EUROPE/"),
            (List{"Europe/Paris", "Europe/Brussels"}));
  EXPECT_EQ(filterTimeZones(offered, "Europe/Paris", "Europe/Brussels", "york"), (List{"America/New_York"}));
  EXPECT_TRUE(filterTimeZones(offered, "Europe/Paris", "Europe/Brussels", "atlantis").empty());
  EXPECT_TRUE(filterTimeZones(offered, "Europe/Paris", "Europe/Brussels", " paris").empty());  // not trimmed
}

TEST(TimezoneOrder, TheZoneListIsIcusLocationZonesInOrder) {
  const auto& ids = base::i18n::timeZoneIds();
  EXPECT_GT(ids.size(), 300u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_NE(std::find(ids.begin(), ids.end(), "Europe/Brussels"), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "Etc/GMT+1"), ids.end());
  // This compares addresses: both calls must hand out one shared list and not a fresh copy.
  EXPECT_EQ(&ids, &base::i18n::timeZoneIds());
}

// A zone GLib cannot read falls back to UTC, which names no machine zone: the picker marks Brussels.
TEST(TimezoneOrder, AnUnreadableMachineZoneIsBrussels) {
  const char* before = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer getenv returned; after this, that
  // pointer is only tested for null.
  const std::string saved = before ? before : "";
  setenv("TZ", "Europe/Paris", 1);
  EXPECT_EQ(systemTimeZone(), "Europe/Paris");
  setenv("TZ", ":/nonexistent/zone", 1);
  EXPECT_EQ(base::i18n::localTimeZoneIdIfKnown(), std::nullopt);
  EXPECT_EQ(systemTimeZone(), "Europe/Brussels");
  // An unset TZ differs from an empty one, so a variable that was absent is removed again.
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
}

}  // namespace
}  // namespace tevra::admin::care_units
