/*
 * Ties the channel use cases to the service locator, each built on first request.
 */
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_use_case_registration.h"

#include <memory>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"

namespace ulvi::usecase {

// Each factory holds its own copy of `services`, so later changes to the caller's object have no
// effect.
void registerNotificationChannelUseCases(di::ServiceLocator& locator, NotificationChannelServices services) {
  // The factory at the end keeps this pointer, so the locator must outlive its use.
  di::ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<CreateNotificationChannelUseCase>(
      [services] { return std::make_shared<CreateNotificationChannelUseCase>(services); });
  locator.registerLazySingletonIfAbsent<UpdateNotificationChannelUseCase>(
      [services] { return std::make_shared<UpdateNotificationChannelUseCase>(services); });
  locator.registerLazySingletonIfAbsent<DeleteNotificationChannelUseCase>(
      [services] { return std::make_shared<DeleteNotificationChannelUseCase>(services); });
  // Wraps the deletion use case the locator holds, including one registered earlier by someone
  // else, so both types lead to the same deletion.
  locator.registerLazySingletonIfAbsent<DeleteNotificationChannelUseCaseInterface>(
      [l]() -> std::shared_ptr<DeleteNotificationChannelUseCaseInterface> {
        return std::make_shared<StoreChannelDeletion>(l->get<DeleteNotificationChannelUseCase>());
      });
}

}  // namespace ulvi::usecase
