#pragma once

// The detection settings card of the room details: its title, the bed-exit section and, for an organization
// served by the core server, the long-term-missing and no-bed-return sections. Messages go to the dialog's
// popup store. When the card goes, the schedule edits still waiting are sent.

#include <functional>
#include <memory>
#include <string>

#include "tevra/presentation/features/kiosk/room_details/store/alerts_configuration_controller.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableRoom;
class PopupStore;
}  // namespace ulvi

namespace tevra::kiosk {

struct AlertsConfigurationWidgetOptions {
  DetectionSettingsCalls calls{};             // by default the service locator's
  std::shared_ptr<RoomDetailsStore> store{};  // by default a new one from the service locator
  // Opens the refusal dialog with the reason's key; by default a modal dialog on the window's overlay.
  std::function<void(Gtk::Widget& card, const std::string& reasonKey)> showRefusal{};
};

// AlertsConfigurationWidget; `popupStore` must outlive the card.
std::unique_ptr<Gtk::Widget> makeAlertsConfigurationWidget(std::shared_ptr<ulvi::ObservableRoom> room,
                                                           ulvi::PopupStore& popupStore,
                                                           AlertsConfigurationWidgetOptions options = {});

// The card's controller, for tests and the dialog body.
AlertsConfigurationController& alertsConfigurationController(Gtk::Widget& card);

// The refusal dialog: titled "tevra.room.detection.sensor_disabled", the reason and an "OK" button
// ("sensorDisabledOk"), on the overlay host `context` is in (nothing when there is none).
void showSensorDisabledDialog(Gtk::Widget& context, const std::string& reasonKey);

}  // namespace tevra::kiosk
