/*
 * Offers the Wi-Fi configurations found among the customizations as a typed list of its own. It
 * sends no request itself: loads and edits go through CustomizationStore, and after a successful
 * edit the whole list is derived again instead of being patched. Creating and updating first turn
 * the name and settings into a connection payload, while renaming reuses the stored one. The store
 * has its own `error_`, into which it copies CustomizationStore's message when an edit is refused.
 * A reaction to the current organization clears the list or starts a detached background load.
 */
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/customization/customization_codes.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using usecase::ErrorHandlingMixin;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

void logWifiStore(const std::string& line) { Logger::instance().useCase(line); }

// Only network configurations are offered, and only those whose payload holds a Wi-Fi network; an entry of
// a type this program does not know stays in the customization store as it was read.
bool isWifiConfiguration(const Customization& c) {
  // The type is tested first, so the payload of other customizations is not examined here. The
  // conversion in loadWifiConfigurations is applied only to entries that pass both tests.
  return c.type == kNetworkConfigurationCustomizationType && WifiConfiguration::isWifiConfigCustomization(c);
}

base::async::Task<void> loadHoldingWifiStore(std::shared_ptr<WifiConfigurationStore> store) {
  // The pointer sits in this coroutine's frame, so the store outlives the detached load. The
  // background flag is handed down to CustomizationStore, where it brings in the mayRead check.
  co_await store->loadWifiConfigurations(true);
}

}  // namespace

std::shared_ptr<WifiConfigurationStore> WifiConfigurationStore::create(
    std::shared_ptr<CustomizationStore> customizations, std::shared_ptr<const CurrentOrganizationInterface> fleet) {
  // A shared_ptr must own the store before the weak_ptr for the reaction can be made, so the
  // reaction is installed here and not in the constructor.
  std::shared_ptr<WifiConfigurationStore> store(
      new WifiConfigurationStore(std::move(customizations), std::move(fleet)));
  std::weak_ptr<WifiConfigurationStore> weak = store;
  // The effect holds the store weakly and drops the change if the store is gone. A strong capture
  // would keep it alive for as long as the reaction is installed.
  store->organizationReaction_ =
      base::rx::reaction([raw = store.get()] { return raw->fleet_ ? raw->fleet_->currentOrganization() : nullptr; },
                         [weak](std::shared_ptr<ObservableOrganization> organization) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (!organization) {
                             self->clearWifiConfigurations();
                             return;
                           }
                           loadHoldingWifiStore(std::move(self)).detach();
                         });
  return store;
}

WifiConfigurationStore::WifiConfigurationStore(std::shared_ptr<CustomizationStore> customizations,
                                               std::shared_ptr<const CurrentOrganizationInterface> fleet)
    : customizations_(std::move(customizations)), fleet_(std::move(fleet)) {}

// Derived anew on each call from tracked reads of the organization and the list, so an observer
// follows a change in either. Without an organization it returns before the list is read.
std::vector<WifiConfiguration> WifiConfigurationStore::wifiConfigurationsByCurrentOrg() const {
  const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
  if (!organization) return {};
  const std::string& label = organization->organizationLabel();
  std::vector<WifiConfiguration> out;
  for (const auto& c : configurations_)
    if (c.organizationLabel == label) out.push_back(c);
  return out;
}

std::map<std::string, std::vector<WifiConfiguration>> WifiConfigurationStore::wifiConfigurationsByOrganization() const {
  std::map<std::string, std::vector<WifiConfiguration>> out;
  // Each configuration lands in some group, since the label here is a plain string;
  // CustomizationStore's grouping skips entries without one. Labels "B", "A", "B" give "A" with
  // one entry and "B" with two.
  for (const auto& c : configurations_) out[c.organizationLabel].push_back(c);
  return out;
}

// Sets only the observable error; logging is left to the caller. When CustomizationStore refuses
// an edit the callers log nothing more, because it has already written the failure.
void WifiConfigurationStore::fail(const std::string& error) {
  base::rx::action("_WifiConfigurationStore.error", [&] { error_.set(error); });
}

base::async::Task<void> WifiConfigurationStore::loadWifiConfigurations(bool background) {
  // Read with peek so that the caller does not subscribe to the flag. A second call during a load
  // returns at once, without waiting for the first.
  if (isLoading_.peek()) co_return;
  base::rx::action("_WifiConfigurationStore.loadWifiConfigurations", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
  });
  std::exception_ptr failure;
  try {
    // A failed request is not thrown from here: CustomizationStore notes it in its own error and
    // keeps its entries, so the list below is then built from those.
    co_await customizations_->loadCustomizations(background);
    // Filled completely before the observable list is touched. If a conversion throws,
    // `configurations_` keeps its previous content.
    std::vector<WifiConfiguration> configurations;
    // No await happens inside this loop, so no other coroutine on this thread can change the list
    // while it is walked.
    for (const auto& c : customizations_->customizations().peek())
      if (isWifiConfiguration(c)) configurations.push_back(WifiConfiguration::fromCustomization(c));
    base::rx::action("_WifiConfigurationStore.loadWifiConfigurations", [&] {
      // Configurations compare by oid alone: clear then add, so edited ones replace what was held.
      configurations_.clear();
      configurations_.addAll(configurations);
    });
    logWifiStore(std::to_string(configurations.size()) + " WiFi configurations loaded");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string what = ErrorHandlingMixin::exceptionText(failure);
    fail("Error: " + what);
    logWifiStore("Exception while loading WiFi configurations: " + what);
  }
  // Runs on both paths and comes last, so by the time the flag falls the new list or the error is
  // already there.
  base::rx::action("_WifiConfigurationStore.loadWifiConfigurations", [&] { isLoading_.set(false); });
}

base::async::Task<bool> WifiConfigurationStore::createWifiConfiguration(std::string name, WifiConfig settings,
                                                                        std::optional<CustomizationRequest> request) {
  const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
  // Checked before anything is built, because the request carries the organization's label. The
  // caller gets false and a message, and nothing is sent.
  if (!organization) {
    fail("No organization selected");
    co_return false;
  }
  std::exception_ptr failure;
  try {
    usecase::CreateCustomizationParams params;
    params.name = name;
    params.currentOrgLabel = organization->organizationLabel();
    params.type = kNetworkConfigurationCustomizationType;
    // Refuses a value with a control character (InvalidKeyfileValue): nothing is sent.
    params.data = NetworkConfigCustomization::buildNmConnection(name, settings);
    params.request = std::move(request);
    if (co_await customizations_->createCustomization(std::move(params))) {
      // The created entry has no oid until it is loaded again, and renaming or deleting needs one.
      // This is a foreground load, so the mayRead check does not hold it back.
      co_await loadWifiConfigurations();
      logWifiStore("WiFi configuration " + inQuotes(name) + " created successfully");
      // True speaks of the creation alone: a failure in the reload is handled inside the load and
      // does not change this result.
      co_return true;
    }
    // The text is CustomizationStore's own; the fallback serves only when its error is empty.
    fail(customizations_->error().value_or("Error creating WiFi configuration"));
    co_return false;
  } catch (const InvalidKeyfileValue& invalid) {
    // The form shows the message as it is; it names the field, never the value.
    fail(invalid.what());
    logWifiStore(std::string("Exception while creating WiFi configuration: ") + invalid.what());
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  // Only exceptions other than InvalidKeyfileValue get here, and they are shown with the "Error: "
  // prefix.
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  fail("Error: " + what);
  logWifiStore("Exception while creating WiFi configuration: " + what);
  co_return false;
}

// Unlike creation, this goes on without a current organization and then sends an empty label. The
// configuration is taken by value because its name is still needed after the awaits.
base::async::Task<bool> WifiConfigurationStore::updateWifiConfiguration(WifiConfiguration configuration) {
  std::exception_ptr failure;
  try {
    const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
    usecase::UpdateCustomizationParams params;
    params.oid = configuration.oid;
    params.currentOrgLabel = organization ? organization->organizationLabel() : std::string();
    params.name = configuration.name;
    params.roomsetOid = configuration.roomsetOid;
    params.type = kNetworkConfigurationCustomizationType;
    // The payload is rebuilt in full from the given settings, using the same name as
    // `params.name`, so the two agree. An invalid value throws here, before the request is made.
    params.data = NetworkConfigCustomization::buildNmConnection(configuration.name, configuration.config);
    if (co_await customizations_->updateCustomization(std::move(params))) {
      co_await loadWifiConfigurations();
      logWifiStore("WiFi configuration " + inQuotes(configuration.name) + " updated successfully");
      co_return true;
    }
    fail(customizations_->error().value_or("Error updating WiFi configuration"));
    co_return false;
  } catch (const InvalidKeyfileValue& invalid) {
    // Shown without the "Error: " prefix that other exceptions get, as in createWifiConfiguration.
    fail(invalid.what());
    logWifiStore(std::string("Exception while updating WiFi configuration: ") + invalid.what());
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  fail("Error: " + what);
  logWifiStore("Exception while updating WiFi configuration: " + what);
  co_return false;
}

// Changes the customization's name and sends everything else back as stored. The payload is not
// rebuilt, so a name written inside it stays as it was.
base::async::Task<bool> WifiConfigurationStore::renameWifiConfiguration(std::string oid, std::string name) {
  std::exception_ptr failure;
  try {
    std::optional<Customization> stored;
    for (const auto& c : customizations_->customizations().peek())
      if (c.oid == oid) stored = c;
    // An unknown oid and an entry without payload end the same way: there is nothing to send back,
    // so no request is made.
    if (!stored || !stored->data) {
      fail("Error updating WiFi configuration");
      co_return false;
    }
    // Default settings stand in for the real ones because only the name is new. The finding comes
    // back as a value here, not as an exception, so this function needs no handler for
    // InvalidKeyfileValue.
    if (auto invalid = NetworkConfigCustomization::findInvalidValue(name, WifiConfig{})) {
      fail(invalid->what());
      co_return false;
    }
    const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
    usecase::UpdateCustomizationParams params;
    params.oid = oid;
    // The current organization's label comes first, then the entry's own, then an empty string.
    // With no organization and an entry labelled "A", "A" is sent.
    params.currentOrgLabel = organization ? organization->organizationLabel() : stored->organizationLabel.value_or("");
    params.name = name;
    params.roomsetOid = stored->roomsetOid;
    // The stored type is kept; the network configuration type fills in only when the entry has
    // none.
    params.type = stored->type.value_or(kNetworkConfigurationCustomizationType);
    params.data = *stored->data;
    if (co_await customizations_->updateCustomization(std::move(params))) {
      co_await loadWifiConfigurations();
      logWifiStore("WiFi configuration " + inQuotes(name) + " renamed successfully");
      co_return true;
    }
    fail(customizations_->error().value_or("Error updating WiFi configuration"));
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  fail("Error: " + what);
  logWifiStore("Exception while renaming WiFi configuration: " + what);
  co_return false;
}

base::async::Task<bool> WifiConfigurationStore::deleteWifiConfiguration(std::string oid) {
  std::exception_ptr failure;
  try {
    // The oid is passed as a copy, since the log line below still needs it. CustomizationStore has
    // already dropped the entry when this yields true, and the reload carries that over to the
    // Wi-Fi list.
    if (co_await customizations_->deleteCustomization(oid)) {
      co_await loadWifiConfigurations();
      logWifiStore("WiFi configuration " + inQuotes(oid) + " deleted successfully");
      co_return true;
    }
    fail(customizations_->error().value_or("Error deleting WiFi configuration"));
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  fail("Error: " + what);
  logWifiStore("Exception while deleting WiFi configuration: " + what);
  co_return false;
}

// Empties only the derived list and this store's error. CustomizationStore clears its own through
// its own reaction.
void WifiConfigurationStore::clearWifiConfigurations() {
  base::rx::action("_WifiConfigurationStore.clearWifiConfigurations", [&] {
    configurations_.clear();
    error_.set(std::nullopt);
  });
}

// Fields are read with peek, but the two computed values do tracked reads, so calling this inside
// a reaction subscribes it to the list and the organization.
std::string WifiConfigurationStore::toString() const {
  return DebugDump::lines()
      .line("wifiConfigurations", debugRecords(configurations_.peek()))
      .add("isLoading", isLoading_.peek())
      .add("error", error_.peek())
      .add("hasError", error_.peek().has_value())
      .line("wifiConfigurationsByCurrentOrg", debugRecords(wifiConfigurationsByCurrentOrg()))
      .line("wifiConfigurationsByOrganization", debugRecordsByKey(wifiConfigurationsByOrganization()))
      .text();
}

void registerWifiConfigurationStore(di::ServiceLocator& locator) {
  // The factory runs at the first request for the store, and both dependencies must be obtainable
  // by then. Installing the reaction loads nothing, so a store created while an organization is
  // already current stays empty until a load is asked for or the organization changes.
  locator.registerLazySingletonIfAbsent<WifiConfigurationStore>([&locator] {
    return WifiConfigurationStore::create(locator.get<CustomizationStore>(),
                                          locator.get<CurrentOrganizationInterface>());
  });
}

}  // namespace ulvi
