#pragma once

// The network values and the orientation and calibration history of a demonstration room's sensor, drawn
// from its oid so that every run serves the same: wired, Wi-Fi and LTE addresses, the default route device
// (eth0, wlan0 or wwan0), the Wi-Fi signal in percent with its channel, frequency, rate and security; most
// installed rooms oriented and calibrated, a few oriented only, a few neither; rooms in set-up neither.

#include <cstdint>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"

namespace tevra::demo {

struct DemoRoom;

// Fills `sensor`'s network members and `room`'s orientation and calibration dates and names; `installedAt`
// is the installation date in microseconds (none: a room in set-up).
void fillDemoSensorNetwork(const DemoRoom& demo, std::optional<std::int64_t> installedAt, ulvicore::Sensor& sensor,
                           ulvicore::Room& room);

}  // namespace tevra::demo
