#pragma once

// NotificationDeleteDialog: asks to confirm the deletion of one notification channel and deletes it through
// the channel store. Cancel closes its dialog with false. After a deletion the store reports done, it shows
// "tevra.notification_deleted_successfully" on the opener's popup store and runs `onDeleted` (the opener
// closes the dialog there); when the store answers false it stays open and shows nothing of its own (the use
// case has shown its error).

#include <functional>
#include <memory>

#include "ulvi_common/presentation/ui/overlay_host.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class NotificationChannelStore;
class ObservableNotificationChannel;
class PopupStore;
}  // namespace ulvi

namespace tevra::admin::notifications {

struct NotificationDeleteDialogOptions {
  std::shared_ptr<ulvi::ObservableNotificationChannel> channel;
  ulvi::NotificationChannelStore* store = nullptr;
  ulvi::PopupStore* popups = nullptr;
  std::function<void()> onDeleted;
};

std::unique_ptr<Gtk::Widget> makeNotificationDeleteDialog(ui::DialogHandle handle,
                                                          NotificationDeleteDialogOptions options);

}  // namespace tevra::admin::notifications
