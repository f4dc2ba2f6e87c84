#pragma once

// The demonstration servers' per-room statistics beyond what the alerts give: each room entry names its room by
// the sensor's host name (as the servers do), and the organizations with two care units or more carry the
// awkward entries the room table has to cope with: a retired sensor whose room label is also a room of another
// care unit (one row for both), and an entry without room oid that names a listed room by its host name only
// (listed once). Neither carries an alert count: every count of the figures is an alert of the range.
#include <string>
#include <vector>

#include "base/json/json_fwd.h"

namespace tevra::demo {

class DemoState;
struct DemoRoom;

// The host name a room's sensor reports: its external id, else "ext-" and its serial number.
std::string demoHostName(const DemoRoom& room);

// Appends the two showcase entries of `organizationLabel` to `figures`' "roomAlerts", among the care units of
// `visible` (their oids; empty: all of them).
void addStatisticsShowcase(const DemoState& state, const std::string& organizationLabel, base::json::Json& figures,
                           const std::vector<std::string>& visible = {});

}  // namespace tevra::demo
