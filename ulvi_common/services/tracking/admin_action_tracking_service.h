#pragma once

#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class EventTrackingService;

// The usage events of two administrator actions: a kiosk PIN set up, an invitation sent (or refused).
class AdminActionTrackingService {
 public:
  // Default: the process-wide tracking service.
  explicit AdminActionTrackingService(EventTrackingService* tracking = nullptr);

  static AdminActionTrackingService& instance();

  base::async::Task<void> trackPinSetup(std::string user);
  base::async::Task<void> trackInvitationSent(std::string email, int role, bool success,
                                              std::optional<std::string> errorDetails = std::nullopt);

 private:
  EventTrackingService& tracking_;
};

}  // namespace ulvi
