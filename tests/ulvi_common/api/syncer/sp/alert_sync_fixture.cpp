/*
 * Builds alerts and fixed UTC dates for the alert tests, and reads back the logger's ALERT lines.
 */
#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"

namespace ulvi::sp::test {

// DateTime counts microseconds, so 5 ms is stored as 5'000.
wire::DateTime atMs(std::int64_t ms) { return wire::DateTime{ms * 1000, true}; }

wire::DateTime at(int hour, int minute) {
  return wire::dateTimeOf(wire::CivilTime{.year = 2026, .month = 3, .day = 2, .hour = hour, .minute = minute}, true);
}

std::shared_ptr<ObservableAlert> makeAlert(AlertInit init) {
  return std::make_shared<ObservableAlert>(std::move(init));
}

void AlertSyncTest::SetUp() {
  TempDirTest::SetUp();
  env_.set("ENABLE_LOG_ALERT", "true");
}

std::vector<std::string> AlertSyncTest::takeAlertLines() {
  std::vector<std::string> out;
  for (const auto& e : logger_.logHistory())
    if (e.category == "ALERT") out.push_back(e.message);
  // Clears the whole history, so lines of other categories are dropped too.
  logger_.clearLogHistory();
  return out;
}

}  // namespace ulvi::sp::test
