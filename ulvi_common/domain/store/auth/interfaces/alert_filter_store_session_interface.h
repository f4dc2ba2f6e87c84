#pragma once

// The alert filter store's reset that the session runs at login and logout.

namespace ulvi {

class AlertFilterStoreSessionInterface {
 public:
  virtual ~AlertFilterStoreSessionInterface() = default;
  // Default alert types, default date range.
  virtual void clearFilters() = 0;
};

}  // namespace ulvi
