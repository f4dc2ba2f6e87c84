#pragma once

// The notification preferences of the signed-in user for the current organization, in two frames that show
// the same content: NotificationPreferencesPanel, the slide-in side window the room details' notifications
// open (barrier "NotificationPreferences"), and NotificationPreferencesScreen, the page at
// "/notification-preferences". Each makes its own NotificationPreferencesStore and loads it once on opening;
// closing drops the store with any unsaved choice.

#include <memory>

namespace Gtk {
class Widget;
}
namespace ulvi {
class CurrentOrganizationInterface;
}
namespace ulvi::api {
class KarvoApiService;
}
namespace ui {
class DialogHandle;
}

namespace tevra::messaging {

class NotificationPreferencesStore;

struct NotificationPreferencesServices {
  // Each default: the service locator's (KarvoApiService, FleetStore).
  std::shared_ptr<ulvi::api::KarvoApiService> api{};
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet{};
};

// The content, over `store` (kept alive by it). Keys: "notificationPreferencesContent", "preferencesLoading",
// "preferencesError" with "preferencesErrorText" and "preferencesRetry", "preferencesNoOrganization",
// "preferencesOrganization", "preferencesEmailSwitch", "preferencesPushSwitch", "preferencesSave",
// "preferencesUnsavedNotice".
std::unique_ptr<Gtk::Widget> makeNotificationPreferencesContent(std::shared_ptr<NotificationPreferencesStore> store);

// The panel's body: a header with the title and "preferencesClose", then the content.
std::unique_ptr<Gtk::Widget> makeNotificationPreferencesPanel(ui::DialogHandle dialog,
                                                              NotificationPreferencesServices services = {});
// Opens the panel as a side window over the host of `context`.
void openNotificationPreferencesPanel(Gtk::Widget& context, NotificationPreferencesServices services = {});

// The page: a top bar with the title on a light grey background, then the content.
std::unique_ptr<Gtk::Widget> makeNotificationPreferencesScreen(NotificationPreferencesServices services = {});

}  // namespace tevra::messaging
