#pragma once

// The current organization's Wi-Fi network configurations. A configuration has no record of its own on the
// server: it is a customization of type 2 whose data is a NetworkManager keyfile of a Wi-Fi connection. The
// store writes a configuration as such a customization through CustomizationStore and reads the
// configurations back out of that store's customizations; entries of another type, or whose keyfile holds no
// Wi-Fi network, stay in CustomizationStore only. Follows the current organization by itself. Failures land
// in `error`, never reach the caller; log lines never carry a pass key.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/entity/customization/customization_request.h"
#include "ulvi_common/domain/entity/network/wifi_config.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"

namespace ulvi {

class CurrentOrganizationInterface;
class CustomizationStore;

namespace di {
class ServiceLocator;
}  // namespace di

class WifiConfigurationStore : public std::enable_shared_from_this<WifiConfigurationStore> {
 public:
  static std::shared_ptr<WifiConfigurationStore> create(std::shared_ptr<CustomizationStore> customizations,
                                                        std::shared_ptr<const CurrentOrganizationInterface> fleet);
  WifiConfigurationStore(const WifiConfigurationStore&) = delete;
  WifiConfigurationStore& operator=(const WifiConfigurationStore&) = delete;

  // ---- observable fields (tracked reads) ----
  const base::rx::ObservableList<WifiConfiguration>& wifiConfigurations() const { return configurations_; }
  bool isLoading() const { return isLoading_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }

  // ---- computed values (tracked) ----
  bool hasError() const { return error().has_value(); }
  std::vector<WifiConfiguration> wifiConfigurationsByCurrentOrg() const;
  std::map<std::string, std::vector<WifiConfiguration>> wifiConfigurationsByOrganization() const;

  // ---- actions ----
  // Reloads the customizations (unless a load runs) and rebuilds the list from them.
  // A background load (the store following the organization) shows no popup; see CustomizationStore.
  base::async::Task<void> loadWifiConfigurations(bool background = false);
  // A value with a control character is refused before anything is sent: `error` holds the form's message.
  base::async::Task<bool> createWifiConfiguration(std::string name, WifiConfig settings,
                                                  std::optional<CustomizationRequest> request = std::nullopt);
  base::async::Task<bool> updateWifiConfiguration(WifiConfiguration configuration);
  // Only the name changes: the customization's stored data goes back as it is, so the keyfile sensors
  // applied (its id= line) and the server's hash stay. What a superseded version is renamed with.
  base::async::Task<bool> renameWifiConfiguration(std::string oid, std::string name);
  base::async::Task<bool> deleteWifiConfiguration(std::string oid);
  void clearWifiConfigurations();

  std::string toString() const;

 private:
  WifiConfigurationStore(std::shared_ptr<CustomizationStore> customizations,
                         std::shared_ptr<const CurrentOrganizationInterface> fleet);
  void fail(const std::string& error);

  std::shared_ptr<CustomizationStore> customizations_;
  std::shared_ptr<const CurrentOrganizationInterface> fleet_;
  base::rx::ObservableList<WifiConfiguration> configurations_{"_WifiConfigurationStore.wifiConfigurations"};
  base::rx::Observable<bool> isLoading_{false, "_WifiConfigurationStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_WifiConfigurationStore.error"};
  base::rx::Disposer organizationReaction_;
};

// Registers the store as a lazy singleton over the locator's CustomizationStore and current organization.
void registerWifiConfigurationStore(di::ServiceLocator& locator);

}  // namespace ulvi
