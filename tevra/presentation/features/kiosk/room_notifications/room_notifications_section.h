#pragma once

// RoomDetailsNotificationsSection: the card of the organization messages addressed to one room, with a count
// badge, one row per message and the way to the user's notification preferences. Nothing at all (no space)
// while no active message concerns the room. Rebuilt whenever the messages, their counters or their unwatched
// alerts change; the ages are those of the last rebuild.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}
namespace ulvi {
class MessageStore;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::kiosk::notifications {

struct RoomNotificationsOptions {
  // None: the service locator's.
  std::shared_ptr<ulvi::MessageStore> messages{};
  // Opens the notification preferences; none: a placeholder side window ("NotificationPreferences") until
  // the preferences panel exists.
  std::function<void(Gtk::Widget& context)> openPreferences{};
};

// Keys: "roomNotificationsSection" (the whole, always there), "roomNotificationsCard", "notifications_title",
// "roomNotificationsBadge", "notificationItem" (one per row, its parts "notificationItemTitle",
// "notificationItemText", "notificationItemAge", "notificationItemIcon"), "roomNotificationsDivider",
// "roomNotificationsPreferences".
std::unique_ptr<Gtk::Widget> makeRoomNotificationsSection(std::shared_ptr<ulvi::ObservableRoom> room,
                                                          RoomNotificationsOptions options = {});

}  // namespace tevra::kiosk::notifications
