#pragma once

// The fixed statistics of the demonstration scenario: 26 falls, 87 bed exits, 38 long-term missing and 19 no
// bed return over the last seven days, five rooms, response times, and an hourly distribution.

#include <chrono>
#include <cstdint>
#include <vector>

#include "ulvi_common/domain/alert/models/statistics_model.h"

namespace tevra::presentation::my_app {

// The seven days end at `now` (day 0) and are keyed at its time of day on the local wall clock of `timeZone`
// (an IANA identifier; nullptr: the machine's); the date labels are "dd/MM", oldest first.
ulvi::StatisticsModelPtr buildDemoStatistics(std::chrono::system_clock::time_point now, const char* timeZone = nullptr);

// The demonstration value of each of the 24 hours, per series.
std::vector<std::int64_t> demoHourlyFalls();
std::vector<std::int64_t> demoHourlyBedExits();
std::vector<std::int64_t> demoHourlyLongTermMissing();
std::vector<std::int64_t> demoHourlyNoBedReturn();

}  // namespace tevra::presentation::my_app
