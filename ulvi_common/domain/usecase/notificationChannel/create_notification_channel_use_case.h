#pragma once

// CreateNotificationChannelUseCase: saves a new notification channel of the current organization. On the
// core server the channel is created on the broker instance; on the open API a channel is a notification
// user, created and then authorised on the care units the channel covers. After success the channel built
// from the answer goes into the channel store's list at once.
//
// Unlike the other use cases it lets a failure reach its caller: a missing client ("Ulvicore API not
// available", "OpenAPI not available"), a failed transport, and a channel type without a save code. Every
// other refusal is logged and gives null. It shows no popup. The notification user's password is drawn from
// the secure random source and never logged.

#include <memory>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace ulvi::usecase {

class CreateNotificationChannelUseCase {
 public:
  explicit CreateNotificationChannelUseCase(NotificationChannelServices services = {})
      : services_(std::move(services)) {}

  // The channel put into the store (a new object), or the given one (with the new oid in its record) when
  // that failed, or null when nothing was created.
  base::async::Task<std::shared_ptr<ObservableNotificationChannel>> execute(CreateNotificationChannelParams params);

 private:
  NotificationChannelServices services_;
};

}  // namespace ulvi::usecase
