#pragma once

// Date-time texts of the debug overlay, on the machine's local clock.

#include <chrono>
#include <optional>
#include <string>

#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::debug_overlay {

// "2026-01-01 09:05:03.042" (microseconds added when not zero): the standard text form of a date-time.
std::string fullLocalText(std::chrono::system_clock::time_point t);
std::string fullLocalText(const wire::DateTime& value);
// "2026-01-01 09:05:03", or "N/A" without a value.
std::string shortLocalText(const std::optional<wire::DateTime>& value);
// "Generated: " form: ISO 8601 with fractional seconds and no zone.
std::string isoLocalText(std::chrono::system_clock::time_point t);

}  // namespace ulvi::debug_overlay
