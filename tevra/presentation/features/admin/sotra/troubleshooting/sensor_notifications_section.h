#pragma once

// SensorNotificationsSection: the troubleshooting buckets as a two-column grid of cards, each with its count,
// its sensors and one action per sensor. Rebuilt whenever what the buckets read changes; nothing without a
// current organization.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra::troubleshooting {

class SensorNotificationsStore;

// Opens the orientation assistant for a room. Set by the application once the assistant exists; while it is
// empty the re-orient and orient actions are not offered.
using OrientationAssistantOpener = std::function<void(ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom>)>;
void setOrientationAssistantOpener(OrientationAssistantOpener opener);

struct SensorNotificationsSectionOptions {
  // Goes to a route on the scheduler's next turn (the page holding this section goes with it). Default: the
  // locator's router.
  std::function<void(std::string)> navigate{};
  // Default: the sensor edit panel as a slide dialog ("SensorEdit").
  std::function<void(ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom>)> openSensorEdit{};
};

std::unique_ptr<Gtk::Widget> makeSensorNotificationsSection(std::shared_ptr<SensorNotificationsStore> store,
                                                            SensorNotificationsSectionOptions options = {});

}  // namespace tevra::admin::sotra::troubleshooting
