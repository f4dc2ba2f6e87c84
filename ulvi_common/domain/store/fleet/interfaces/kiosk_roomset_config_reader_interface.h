#pragma once

// What the fleet store's selection restore needs of the kiosk's visible-roomsets file service: whether the
// file exists, what it last loaded, and deleting an obsolete file. The live service implements it and is
// registered in the service locator under this type.

#include <map>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class KioskRoomsetConfigReaderInterface {
 public:
  virtual ~KioskRoomsetConfigReaderInterface() = default;
  virtual base::async::Task<bool> configFileExists() = 0;
  // Every held entry's open-API and core-server identifiers mapped to its visibility; none when nothing is held.
  virtual std::optional<std::map<std::string, bool>> getCachedRoomsetVisibilityMap() const = 0;
  // The organization label of the file as last loaded, or none.
  virtual std::optional<std::string> organizationLabel() const = 0;
  virtual base::async::Task<void> deleteConfigFile() = 0;
};

}  // namespace ulvi
