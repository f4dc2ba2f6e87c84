#pragma once

// NotificationEditDialog: the slide dialog (barrier "NotifEdit") in which an administrator creates or edits one
// notification channel. Its header names the channel and offers deletion of an existing one and closing; its
// body stacks the sections over NotificationEditDialogStore (initialised again at every opening; the device's
// push channel shows its own two sections); its footer shows why the form cannot be saved, and cancel, test
// (core-server organizations: the form as it stands is sent as a draft and its test notification followed) and
// save. Closing a changed form, Escape included, asks first ("tevra.stay", "tevra.leave"); during a save both
// are ignored. A successful save shows its message and closes with true 2 s later; a failed one keeps the form
// and shows the error; a deletion closes with true at once; closing otherwise answers none.

#include <memory>
#include <optional>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace base::async {
class Scheduler;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class NotificationChannelStore;
class ObservableNotificationChannel;
}  // namespace ulvi

namespace tevra::admin::notifications {

class NotificationEditDialogStore;

struct NotificationEditDialogOptions {
  // Either none: the service locator's (so the events screen and an alert's history open it).
  NotificationEditDialogStore* store = nullptr;
  ulvi::NotificationChannelStore* channels = nullptr;  // deletes from the header and is refreshed after
  base::async::Scheduler* scheduler = nullptr;         // the wait before closing, the test's poll; none: the host's
  // The channel test's request and its status poll; empty members are the service locator's.
  ulvi::usecase::NotificationChannelServices channelServices{};
};

base::async::Task<std::optional<bool>> showNotificationEditDialog(
    ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableNotificationChannel> channel, bool isNew,
    NotificationEditDialogOptions options);

}  // namespace tevra::admin::notifications
