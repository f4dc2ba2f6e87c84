#pragma once

// The sections of the notification channel dialog's body, each a titled card over NotificationEditDialogStore:
// the channel status, the label, the channel type with the form of that type, the triggering alert kinds, the
// care units and rooms in scope, and the time schedule. They hold no form values: they show the store's fields
// and call its actions at every change. The tab selectors alone keep what they show as selected.

#include <functional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::admin::notifications {

class NotificationEditDialogStore;

// What the dialog hands its sections. The three handlers are the dialog's (the phone field and the e-mail,
// webhook and alert-script forms report to them); an empty one writes the store directly.
struct NotificationSectionsContext {
  std::function<void(const std::string&)> onPhoneChanged{};    // the complete number
  std::function<void(const std::string&)> onCountryChanged{};  // a two-letter code
  std::function<void(bool)> onValidationChanged{};             // the recipient field's verdict
  Gtk::Widget* labelNextFocus = nullptr;  // where Enter in the label field goes; followed only while it lives
  double width = 1280;                    // the window's width: narrow layouts below 600
};

// Managed cards, named by their keys: "notification_status_section", "notification_general_section",
// "notification_channel_properties_section", "notification_events_section", "notification_scope_section" and
// "notification_schedule_section".
Gtk::Widget* channelStatusSection(NotificationEditDialogStore& store);
Gtk::Widget* generalPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* channelPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* trigEventsSection(NotificationEditDialogStore& store);
Gtk::Widget* trigRoomScopeSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* timeScheduleSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context);

}  // namespace tevra::admin::notifications
