#pragma once

#include <chrono>
#include <string>

namespace ulvi {

// Local date and time in ISO-8601 extended form without a zone suffix:
// "2026-01-01T09:05:03.042", with the microseconds appended when they are not zero
// ("2026-01-01T09:05:03.042017").
std::string formatLocalIso8601(std::chrono::system_clock::time_point t);

}  // namespace ulvi
