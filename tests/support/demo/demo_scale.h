#pragma once

// Scale for the demonstration server, for the benchmarks: an organization's care units, rooms and alert history
// replaced by as many as asked, as many people added to it, and bursts of room changes pushed to the open
// streams.
#include <cstdint>
#include <string>
#include <vector>

namespace tevra::demo {

class DemoServer;
class DemoState;

struct DemoScale {
  std::string organizationLabel = "tilleuls";
  int careUnits = 10;
  int roomsPerUnit = 20;
  // Handled alerts spread over the last 90 days, oldest first.
  int alerts = 0;
  // People added to the organization's own (nurses, doctors, administrators in turn), for the users screen.
  int users = 0;
  std::int64_t nowMicros = 0;
};

// Replaces the organization's roomsets, rooms and alerts with `scale`'s: every room quiet (an ordinary
// posture), none in alert; adds `scale.users` people. A person whose rights were narrowed to some of the
// organization's care units (the medical administrator: the first one) keeps them on the first new care unit
// on the core server. Returns the new rooms' oids in dashboard order.
std::vector<std::string> applyScale(DemoState& state, const DemoScale& scale);

// Parses "ROOMS[:UNITS[:ALERTS[:USERS]]]" (the program's --scale); false when it is not that.
bool parseScale(const std::string& text, DemoScale& scale);

// Moves `count` of `rooms` to their next posture (round robin from `*cursor`) and pushes each change to the
// streams.
void pushPostureChanges(DemoServer& server, const std::vector<std::string>& rooms, int count, std::size_t* cursor,
                        std::int64_t nowMicros);

}  // namespace tevra::demo
