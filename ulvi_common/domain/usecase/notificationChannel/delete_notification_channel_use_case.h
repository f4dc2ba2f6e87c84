#pragma once

// DeleteNotificationChannelUseCase: deletes a channel on its server (the core server's broker instance, or
// the open API's notification user) and then removes it from the channel store's list. Never throws; shows
// the error display's popups for its failures.

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case_interface.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace ulvi::usecase {

class DeleteNotificationChannelUseCase
    : public BaseUseCase<NotificationChannelDeleteResult, DeleteNotificationChannelParams> {
 public:
  explicit DeleteNotificationChannelUseCase(NotificationChannelServices services = {})
      : services_(std::move(services)) {}
  base::async::Task<NotificationChannelDeleteResult> execute(DeleteNotificationChannelParams params) override;

 private:
  NotificationChannelServices services_;
};

// The deletion as the channel store calls it: true when the server deleted the channel.
class StoreChannelDeletion final : public DeleteNotificationChannelUseCaseInterface {
 public:
  explicit StoreChannelDeletion(std::shared_ptr<DeleteNotificationChannelUseCase> useCase)
      : useCase_(std::move(useCase)) {}
  base::async::Task<bool> execute(DeleteNotificationChannelParams params) override;

 private:
  std::shared_ptr<DeleteNotificationChannelUseCase> useCase_;
};

}  // namespace ulvi::usecase
