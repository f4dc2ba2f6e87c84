#pragma once

// What the room's core records may hold once for both core servers.
#include <string>

namespace ulvicore {
struct Room;
}

namespace ulvi {

class ObservableRoom;

// Makes the stays, sensor link and hardware record of `record`, a core record about to be written under `key`,
// the ones another source's record of `room` holds where they are equal, so that the two core servers' records
// of a room hold them once. Changes no value.
void shareWithOtherSources(const ObservableRoom& room, const std::string& key, ulvicore::Room& record);

}  // namespace ulvi
