#pragma once

// The change configuration panel's state: one room's sensor given another Wi-Fi configuration of the
// organization. The configuration the sensor runs is preselected once, after the frame it is found in, and
// never over a hand-made choice. Publishing asks the server to install it; an offline sensor seen over
// Bluetooth then gets it pushed at once; a sensor out of reach gets nothing (the panel shows how to bring it
// within reach). Loop thread only; nothing changes after dispose.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"

namespace ulvi {
class ObservableOrganization;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi
namespace ulvi::usecase {
struct InstallCustomizationParams;
struct InstallCustomizationResult;
}  // namespace ulvi::usecase

namespace tevra::admin::sotra::delivery {

class ChangeConfigurationStore : public std::enable_shared_from_this<ChangeConfigurationStore> {
 public:
  struct Services {
    std::function<RoomFacts()> room;                                          // tracked
    std::function<std::vector<ulvi::WifiConfiguration>()> configurations;     // tracked: the current organization's
    std::function<bool()> configurationsLoading;                              // tracked
    std::function<std::vector<ulvi::CustomizationStatus>()> statuses;         // tracked
    std::function<services::discovery::NearbySensorList()> bluetoothSensors;  // tracked; none: nothing seen
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> organization;
    std::function<base::async::Task<void>()> loadConfigurations;
    std::function<base::async::Task<void>(bool silent)> loadStatuses;
    std::function<base::async::Task<ulvi::usecase::InstallCustomizationResult>(
        ulvi::usecase::InstallCustomizationParams)>
        install;
    // BtAutoApplyService::applyImmediately; none: no Bluetooth push (false).
    std::function<base::async::Task<bool>(std::string address,
                                          ulvi::CustomizationInstallationRequestImplementation implementation,
                                          ulvi::CustomizationStatus status)>
        applyImmediately;
    // The stores, the use case, the discovery and auto-apply services of `locator` (the last two when
    // registered), over `room`.
    static Services fromLocator(ulvi::di::ServiceLocator& locator, std::shared_ptr<ulvi::ObservableRoom> room);
  };

  enum class Outcome {
    none,      // nothing done (no selection, busy, a failure now in error())
    guidance,  // out of reach: the panel shows the offline guidance
    queued,    // the server installs it
    pushed,    // pushed over Bluetooth
  };

  static std::shared_ptr<ChangeConfigurationStore> create(Services services);
  ~ChangeConfigurationStore();

  // Starts the loads the panel needs (configurations when there are none, statuses when there are none).
  void setUp();

  // ---- tracked reads ----
  const std::optional<ulvi::WifiConfiguration>& selected() const { return selected_.get(); }
  bool busy() const { return busy_.get(); }
  // A translation key, or the server's own message.
  const std::optional<std::string>& error() const { return error_.get(); }
  std::vector<ulvi::WifiConfiguration> configurations() const { return services_.configurations(); }
  bool loading() const { return services_.configurationsLoading(); }
  DeliveryDecision delivery() const;
  RoomFacts room() const { return services_.room(); }

  // ---- actions ----
  void select(std::optional<ulvi::WifiConfiguration> configuration);
  // Called whenever the selector is built with its list: on the first find of the configuration the
  // sensor runs, marks the preselection done and returns it; the view selects it after the frame through
  // applyPreselection (a choice made in between wins).
  std::optional<ulvi::WifiConfiguration> maybePreselect(const std::vector<ulvi::WifiConfiguration>& configurations);
  void applyPreselection(ulvi::WifiConfiguration configuration);
  bool preselectionDone() const { return preselectionDone_; }
  base::async::Task<Outcome> submit();
  void dispose();

 private:
  explicit ChangeConfigurationStore(Services services);

  Services services_;
  bool disposed_ = false;
  bool preselectionDone_ = false;
  bool chosenByHand_ = false;
  base::rx::Observable<std::optional<ulvi::WifiConfiguration>> selected_{std::nullopt,
                                                                         "_ChangeConfigurationPanelState._selected"};
  base::rx::Observable<bool> busy_{false, "_ChangeConfigurationPanelState._busy"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_ChangeConfigurationPanelState._error"};
};

}  // namespace tevra::admin::sotra::delivery
