#pragma once

// The time-zone picker's lists: the selected zone first, the machine's zone second, the others as offered;
// and the search over them.

#include <string>
#include <string_view>
#include <vector>

namespace tevra::admin::care_units {

inline constexpr std::string_view kDefaultTimeZone = "Europe/Brussels";

// The machine's zone as the picker marks it: the platform's, else kDefaultTimeZone.
std::string systemTimeZone();

// `offered` with the system zone moved to the front, then the selected one (unless it is the system zone);
// a name the list lacks is not added.
std::vector<std::string> sortedTimeZones(const std::vector<std::string>& offered, const std::string& selected,
                                         const std::string& system);

// Whether the search `text` keeps a zone name: its lower-case form contains the lower-cased text (an empty text
// keeps every name).
bool zoneMatches(std::string_view name, std::string_view text);

// The sorted list for an empty text; else the names whose lower-case form contains the lower-cased text.
std::vector<std::string> filterTimeZones(const std::vector<std::string>& offered, const std::string& selected,
                                         const std::string& system, std::string_view text);

}  // namespace tevra::admin::care_units
