#pragma once

// The alert repository; its one operation is the static extractTwilioList of the implementation.

namespace ulvi {

class AlertRepository {
 public:
  virtual ~AlertRepository() = default;
};

}  // namespace ulvi
