#pragma once

// UpdateNotificationChannelUseCase: saves the edited values of an existing channel on the server of the
// organization's kind (the core server's broker instance, or the open API, where the channel is a
// notification user), patches the channel held by the channel store with the answer and the edited values,
// and on the open API brings the user's roomset rights in line with the chosen care units and rooms: a
// roomset's authorised list is written only when it changes. Never throws; shows no popup.

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace ulvi::usecase {

class UpdateNotificationChannelUseCase
    : public BaseUseCase<NotificationChannelUpdateResult, UpdateNotificationChannelParams> {
 public:
  explicit UpdateNotificationChannelUseCase(NotificationChannelServices services = {})
      : services_(std::move(services)) {}
  base::async::Task<NotificationChannelUpdateResult> execute(UpdateNotificationChannelParams params) override;

 private:
  NotificationChannelServices services_;
};

}  // namespace ulvi::usecase
