#pragma once

// The tiles of the events count: one per alert kind, with the number of the given alerts of that kind. Falls
// and bed exits always; long-term missing and no bed return only for an organization the core server serves.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "ulvi_common/constants/alert_type.h"

namespace ulvi {
class ObservableAlert;
}

namespace tevra::kiosk::summary {

struct EventTile {
  ulvi::AlertType type;
  std::string_view titleKey;
  std::string_view iconAsset;
  std::size_t count = 0;
};

// Counted afresh on every call (tracked reads of the alerts' kinds); kinds no tile shows are left out.
std::vector<EventTile> countEventTiles(const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts,
                                       bool servedByCoreServer);

}  // namespace tevra::kiosk::summary
