#pragma once

// The device's mobile push channel: OneSignalSimpleDialog, its settings dialog (push on or off, the alert kinds
// pushed and the care units, saved through OneSignalService), and the two sections the channel dialog shows
// for a push channel in place of its name and properties. On this desktop OneSignalService keeps nothing and
// refuses every permission request, so the dialog opens switched off, a save with push on stops at the refused
// permission and a save with push off closes with false.

#include <functional>
#include <memory>
#include <optional>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableOrganization;
class OneSignalService;
}  // namespace ulvi

namespace tevra::admin::notifications {

struct OneSignalSettingsServices {
  // The current organization (tracked); default: the locator's CurrentOrganizationInterface.
  std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization{};
  // Default: OneSignalService::instance().
  std::shared_ptr<ulvi::OneSignalService> service{};
};

// The settings dialog (a side window, barrier "OneSignalSettings"): the enabled flag after a save, none
// when it was closed otherwise. Widget keys: "onesignal_enabled_switch", "onesignal_event:<n>",
// "onesignal_unit:<label>", "onesignal_select_all", "onesignal_clear", "onesignal_cancel_button",
// "onesignal_save_button", "onesignal_close_button".
base::async::Task<std::optional<bool>> showOneSignalSimpleDialog(ui::OverlayHost& host,
                                                                 OneSignalSettingsServices services = {});

// The properties section of a push channel: the type, the notification permission (this platform offers no
// query of it: shown as unknown) and a button that asks for it. Reports true to `onValid` once, when made.
Gtk::Widget* oneSignalPropertiesSection(std::function<void(bool)> onValid,
                                        std::shared_ptr<ulvi::OneSignalService> service = {});
// The general section of a push channel: the fixed channel name, read-only.
Gtk::Widget* oneSignalGeneralPropertiesSection();

}  // namespace tevra::admin::notifications
