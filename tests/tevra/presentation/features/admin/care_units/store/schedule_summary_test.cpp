// The schedule summaries of the rooms section: the short label of one every-day window and the clock's full
// description of anything else.
#include "tevra/presentation/features/admin/care_units/store/schedule_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::admin::care_units {
namespace {

using ulvi::TimescheduleItem;

TEST(ScheduleSummary, SimpleLabelsAndFullDescriptions) {
  struct Case {
    std::vector<TimescheduleItem> items;
    ScheduleInfo info;
  };
  TimescheduleItem flagged(true, {}, 19, 0, 8, 0);
  flagged.enabled_24hours = true;
  const std::string monTue = ulvi::tr("common.day.mon") + ", " + ulvi::tr("common.day.tue");
  for (const auto& c : std::vector<Case>{
           {{TimescheduleItem(true, {}, 0, 0, 0, 0)}, {true, "24h", "24h"}},
           {{flagged}, {true, "24h", "24h"}},
           {{TimescheduleItem(true, {}, 22, 0, 6, 30)}, {true, "22h00 - 06h30", "22h00 - 06h30"}},
           {{TimescheduleItem(false, {"Monday", "tuesday"}, 8, 0, 20, 30)}, {false, "", monTue + ": 08h00 - 20h30"}},
           // Two windows, and a day name the table does not know: its first three characters.
           {{TimescheduleItem(true, {}, 8, 5, 9, 0), TimescheduleItem(false, {"Zaterdag", "Ma"}, 0, 0, 0, 0)},
            {false, "", "08h05 - 09h00\nZat, Ma: 24h"}},
           {{}, {false, "", ""}},
       }) {
    SCOPED_TRACE(c.info.fullDescription);
    EXPECT_EQ(analyzeSchedule(c.items), c.info);
  }
  EXPECT_EQ(abbreviateScheduleDay("Sunday"), ulvi::tr("common.day.sun"));
  EXPECT_EQ(abbreviateScheduleDay("Éévénement"), "Éév");  // characters, not bytes
}

}  // namespace
}  // namespace tevra::admin::care_units
