#pragma once

// TestNotificationChannelUseCase: sends a test alert through the unsaved configuration of a channel, for
// core-server organizations only (an open API organization is answered at once, nothing sent). A plain POST to
// the broker base URL's "/notificationchannel/test" with the room and the alert type as percent-encoded
// query values and the signed-in user's JWT for the broker, when there is one. The request carries the
// channel's settings, credentials included, so neither it nor the JWT is ever logged. Never throws.

#include <cstdint>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace ulvi::usecase {

class TestNotificationChannelUseCase {
 public:
  explicit TestNotificationChannelUseCase(NotificationChannelServices services = {}) : services_(std::move(services)) {}

  // The current organization is served by the core server (false without one).
  bool isTestAvailable() const;
  // On success `responseData` is the decoded answer; its "data" text names the running test.
  base::async::Task<NotificationChannelTestResult> executeDraft(base::json::Json testRequest, std::int64_t alertType,
                                                                std::string roomOid);

 private:
  NotificationChannelServices services_;
};

}  // namespace ulvi::usecase
