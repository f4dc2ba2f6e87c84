#pragma once

// The login layer's store reset: the fleet, alert and statistics stores drop everything they hold.

namespace ulvi {

class StoreResetInterface {
 public:
  virtual ~StoreResetInterface() = default;
  virtual void resetFleetAlertStore() = 0;
};

}  // namespace ulvi
