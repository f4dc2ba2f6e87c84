#pragma once

#include <chrono>
#include <vector>

#include "tevra/services/discovery/discovered_sensor.h"

namespace tevra::services::discovery {

// What a source has seen: one sighting per id, the newest in its place, lost once it has not been seen for
// a number of whole minutes (any fraction dropped).
class Sightings {
 public:
  // Records `sighting`; true when its id is new, so the source reports it as discovered.
  bool record(const DiscoveredSensor& sighting);
  // Removes and gives those last seen `lostAfter` or more whole minutes before `now`, in their order.
  std::vector<DiscoveredSensor> takeLost(LocalTime now, std::chrono::minutes lostAfter);
  const std::vector<DiscoveredSensor>& all() const { return list_; }

 private:
  std::vector<DiscoveredSensor> list_;
};

}  // namespace tevra::services::discovery
