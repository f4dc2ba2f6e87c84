#pragma once

// The two dialogs of a channel test, over the channel dialog. NotificationTestConfigDialog asks which alert kind
// to simulate in which of the channel's rooms ("notification_test_start_button" once both are chosen) and
// answers the choice, none on cancel. NotificationTestTrackingDialog draws a TestTrackingModel: the timeline of
// the test notification, the elapsed time and, after a failure, the events; it ends when it is closed
// ("notification_test_tracking_close_button"), which stops the polling.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/notification_test_config.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace base::async {
class Scheduler;
}
namespace ui {
class OverlayHost;
}

namespace tevra::admin::notifications {

class NotificationEditDialogStore;

// The choices are taken from the store once, when the dialog opens.
base::async::Task<std::optional<TestConfig>> showNotificationTestConfigDialog(ui::OverlayHost& host,
                                                                              NotificationEditDialogStore& store);

struct NotificationTestTrackingOptions {
  ulvi::usecase::NotificationChannelServices services{};  // the status poll's; empty members: the locator's
  base::async::Scheduler* scheduler = nullptr;            // the poll and the clock; none: the host's
};

base::async::Task<void> showNotificationTestTrackingDialog(ui::OverlayHost& host, std::string notificationId,
                                                           NotificationTestTrackingOptions options);

}  // namespace tevra::admin::notifications
