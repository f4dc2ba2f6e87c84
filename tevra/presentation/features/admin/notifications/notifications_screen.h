#pragma once

// NotificationsScreen: the page of "/admin/notification-management". The current organization's notification
// channels (a table from 600 logical pixels wide, cards below), the coverage warning banner over them, the
// search, and the deletion of a channel behind its confirmation; in the shell's frame. It reads the channel
// store, the fleet store and the user store of `locator` and talks to no server itself. The add button and each
// row's edit action open the channel dialog over the locator's NotificationEditDialogStore; after a save the
// channel store is refreshed.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::notifications {

struct NotificationsScreenOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  std::function<void(const std::string&)> log;  // none: the debug print
  bool frame = true;                            // in the shell's frame (top bar, drawer, bottom bar)
};

std::unique_ptr<Gtk::Widget> makeNotificationsScreen(ulvi::di::ServiceLocator& locator,
                                                     NotificationsScreenOptions options = {});

}  // namespace tevra::admin::notifications
