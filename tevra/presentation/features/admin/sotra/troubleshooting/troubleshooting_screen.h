#pragma once

// TroubleshootingScreen: the page of "/admin/sotra/troubleshooting", a heading and the sensor notifications
// section in the shell's frame. Loads the current organization's stock care units at start and whenever its
// label changes to a value, and the open tickets once.

#include <memory>

#include "tevra/presentation/features/admin/sotra/troubleshooting/sensor_notifications_section.h"

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::troubleshooting {

struct TroubleshootingScreenOptions {
  bool frame = true;                                  // in the shell's frame
  std::shared_ptr<SensorNotificationsStore> store{};  // none: one over the locator's stores
  SensorNotificationsSectionOptions section{};
};

std::unique_ptr<Gtk::Widget> makeTroubleshootingScreen(ulvi::di::ServiceLocator& locator,
                                                       TroubleshootingScreenOptions options = {});

}  // namespace tevra::admin::sotra::troubleshooting
