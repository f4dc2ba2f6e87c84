#pragma once

// The deletion of a notification channel on its server, as the channel store calls it. The live use case
// implements it and is registered in the service locator under this type.

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/delete_notification_channel_params.h"

namespace ulvi {

class DeleteNotificationChannelUseCaseInterface {
 public:
  virtual ~DeleteNotificationChannelUseCaseInterface() = default;
  // True when the server deleted the channel. A refusal or a failure is false; never throws on purpose, but
  // callers treat a throw as a failure too.
  virtual base::async::Task<bool> execute(DeleteNotificationChannelParams params) = 0;
};

}  // namespace ulvi
