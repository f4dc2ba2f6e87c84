#pragma once

// The sensor installation wizard's state without GTK: its four steps (stock, firewall, discover, configure),
// the choices of the configure step, and Finish: the sensor's room moved out of stock into the target care
// unit under its new label, then the chosen Wi-Fi configuration asked for that room alone. A move that
// succeeded is remembered for its (room, target, label): when the installation failed, Finish again sends
// only the installation (the move again would fail, the room being there already).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"
#include "ulvi_common/domain/usecase/room/models/move_room_models.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::admin::sotra::sensors {

inline constexpr int kInstallSteps = 4;
inline constexpr const char* kInstallStepKeys[kInstallSteps] = {
    "sotra.sensors.install.step.stock", "sotra.sensors.install.step.firewall", "sotra.sensors.install.step.discover",
    "sotra.sensors.install.step.configure"};
inline constexpr const char* kInstallFailedKey = "sotra.sensors.install.failed";

// The hosts the site's firewall must let the sensors reach, in the firewall page's order.
struct FirewallHost {
  std::string host;
  std::string port;
};
std::vector<FirewallHost> firewallHosts();

// A care unit is a stock one when its label (absent: empty) begins with "_".
bool isStockCareUnitLabel(const std::optional<std::string>& label);

// The error shown on the configure step: a translation key, or a server's message as it stands.
struct InstallError {
  std::string key;
  std::string text;
  friend bool operator==(const InstallError&, const InstallError&) = default;
};

class InstallSensorStore : public std::enable_shared_from_this<InstallSensorStore> {
 public:
  struct Services {
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization;
    std::function<base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult>(
        ulvi::usecase::MoveAndRenameRoomToRoomsetParameters)>
        move;
    std::function<base::async::Task<ulvi::usecase::InstallCustomizationResult>(
        ulvi::usecase::InstallCustomizationParams)>
        install;
    // Tracked reads of the Wi-Fi configuration store.
    std::function<std::vector<ulvi::WifiConfiguration>()> configurations;
    std::function<bool()> configurationsLoading;
    // Started at set-up, not awaited: the stock store's and the hydrator's loads of the organization, and
    // the Wi-Fi configurations when none are held.
    std::function<void(const std::string& organizationLabel)> loadStock;
    std::function<void()> loadConfigurations;

    static Services fromLocator(ulvi::di::ServiceLocator& locator);
  };

  // Runs the set-up.
  static std::shared_ptr<InstallSensorStore> create(Services services);
  explicit InstallSensorStore(Services services);

  int step() const { return step_.get(); }
  void next();
  void back();

  std::shared_ptr<ulvi::ObservableOrganization> organization() const;
  // The current organization's care units labelled "_...", in adminRoomsets order.
  std::vector<std::shared_ptr<ulvi::ObservableRoomset>> stockRoomsets() const;
  // Their rooms, care unit after care unit.
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> stockSensors() const;
  // Every care unit of the organization's roomSets, stock ones included.
  std::vector<std::shared_ptr<ulvi::ObservableRoomset>> targetRoomsets() const;
  std::vector<ulvi::WifiConfiguration> configurations() const;
  bool configurationsLoading() const;

  const std::shared_ptr<ulvi::ObservableRoom>& sensor() const { return sensor_.get(); }
  const std::shared_ptr<ulvi::ObservableRoomset>& target() const { return target_.get(); }
  const std::optional<ulvi::WifiConfiguration>& configuration() const { return configuration_.get(); }
  const std::string& label() const { return label_.get(); }
  bool busy() const { return busy_.get(); }
  const std::optional<InstallError>& error() const { return error_.get(); }

  // A sensor chosen fills an empty label with the room's label, else its serial.
  void chooseSensor(std::shared_ptr<ulvi::ObservableRoom> room);
  void chooseTarget(std::shared_ptr<ulvi::ObservableRoomset> roomset);
  void chooseConfiguration(ulvi::WifiConfiguration configuration);
  void setLabel(std::string label) { label_.set(std::move(label)); }

  bool canGoNext() const { return !busy(); }
  // Sensor, care unit and configuration chosen, and a label that is not only spaces.
  bool canFinish() const;

  // True when the installation was queued (the dialog closes and tells so). Closing the dialog meanwhile does
  // not stop it; nothing is shown afterwards.
  base::async::Task<bool> submit();
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  struct DoneMove {
    std::weak_ptr<ulvi::ObservableRoom> room;
    std::weak_ptr<ulvi::ObservableRoomset> target;
    std::string label;
  };
  void fail(InstallError error);
  bool alreadyMoved(const std::shared_ptr<ulvi::ObservableRoom>& room,
                    const std::shared_ptr<ulvi::ObservableRoomset>& target, const std::string& label) const;

  Services services_;
  base::rx::Observable<int> step_{0, "_InstallSensorPanelState.step"};
  base::rx::Observable<std::shared_ptr<ulvi::ObservableRoom>> sensor_{nullptr, "_InstallSensorPanelState.sensor"};
  base::rx::Observable<std::shared_ptr<ulvi::ObservableRoomset>> target_{nullptr, "_InstallSensorPanelState.target"};
  base::rx::Observable<std::optional<ulvi::WifiConfiguration>> configuration_{std::nullopt,
                                                                              "_InstallSensorPanelState.configuration"};
  base::rx::Observable<std::string> label_{std::string(), "_InstallSensorPanelState.label"};
  base::rx::Observable<bool> busy_{false, "_InstallSensorPanelState.busy"};
  base::rx::Observable<std::optional<InstallError>> error_{std::nullopt, "_InstallSensorPanelState.error"};
  std::optional<DoneMove> moved_;
  bool closed_ = false;
};

}  // namespace tevra::admin::sotra::sensors
