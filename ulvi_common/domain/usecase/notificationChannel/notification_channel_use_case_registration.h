#pragma once

#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::usecase {

// Registers, as lazy singletons, the channel creation, update and deletion use cases (the deletion also under
// DeleteNotificationChannelUseCaseInterface, for the channel store). What is already registered under one of
// these types stays. The test use case is not registered: the edit dialog makes one per test.
void registerNotificationChannelUseCases(di::ServiceLocator& locator, NotificationChannelServices services = {});

}  // namespace ulvi::usecase
