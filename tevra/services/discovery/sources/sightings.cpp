#include "tevra/services/discovery/sources/sightings.h"

#include <algorithm>
#include <utility>

namespace tevra::services::discovery {

bool Sightings::record(const DiscoveredSensor& sighting) {
  auto it = std::find_if(list_.begin(), list_.end(), [&](const auto& k) { return k.id == sighting.id; });
  if (it != list_.end()) {
    *it = sighting;
    return false;
  }
  list_.push_back(sighting);
  return true;
}

std::vector<DiscoveredSensor> Sightings::takeLost(LocalTime now, std::chrono::minutes lostAfter) {
  std::vector<DiscoveredSensor> kept, gone;
  for (auto& s : list_) {
    if (std::chrono::duration_cast<std::chrono::minutes>(now - s.lastSeen) >= lostAfter) {
      gone.push_back(std::move(s));
    } else {
      kept.push_back(std::move(s));
    }
  }
  list_ = std::move(kept);
  return gone;
}

}  // namespace tevra::services::discovery
