#pragma once

// The organization's customization statuses (installation requests, per-room implementations and their events:
// some 18,000 small blocks at 2,000 rooms) that the session empties at logout.

namespace ulvi {

class CustomizationStatusesSessionInterface {
 public:
  virtual ~CustomizationStatusesSessionInterface() = default;
  // No statuses; a status load still running when this is called writes nothing.
  virtual void clearCustomizationStatuses() = 0;
};

}  // namespace ulvi
