#pragma once

// Time helpers of the records: wire date-times compared as instants (a local value is read on the
// process time zone's wall clock) and the current time from base::sys::Clock, so tests can fix it.

#include <chrono>

#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

std::chrono::system_clock::time_point instantOf(const wire::DateTime& value);

// True when the current time is after `value`.
bool isPast(const wire::DateTime& value);

// The current time as a local wall-clock value.
wire::DateTime localNow();

}  // namespace ulvi
