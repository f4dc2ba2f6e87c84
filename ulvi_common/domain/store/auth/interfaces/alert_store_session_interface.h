#pragma once

// The alert store's reset that the session runs at login and logout.

namespace ulvi {

class AlertStoreSessionInterface {
 public:
  virtual ~AlertStoreSessionInterface() = default;
  // Empties the alert list and the room alert list.
  virtual void clearAlerts() = 0;
};

}  // namespace ulvi
