#include "ulvi_common/services/organization/stock_fleet_hydrator.h"

#include <exception>
#include <stdexcept>

#include "base/rx/reaction.h"
#include "ulvi_common/api/syncer/interfaces/admin_roomsets_fetcher_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

bool userStoreSays(bool (UserStore::*test)() const) {
  auto users = di::ServiceLocator::current().tryGet<UserStore>();
  return users && ((*users).*test)();
}

// The core-server fleet syncer of the instance that serves the organization (its roomsets are filed under that
// instance's URL), else the first one.
std::shared_ptr<syncer::AdminRoomsetsFetcherInterface> coreFleetSyncerFor(const std::optional<std::string>& url) {
  auto registry = di::ServiceLocator::current().tryGet<syncer::KarvoDataSyncerStore>();
  if (!registry) return nullptr;
  std::shared_ptr<syncer::AdminRoomsetsFetcherInterface> first;
  for (const auto& s : registry->syncers()) {
    if (!s || s->kind() != syncer::SyncerKind::UlvicoreSPFleet) continue;
    auto fetcher = std::dynamic_pointer_cast<syncer::AdminRoomsetsFetcherInterface>(s);
    if (!fetcher) continue;
    if (url && s->api().url == *url) return fetcher;
    if (!first) first = fetcher;
  }
  return first;
}

std::shared_ptr<syncer::AdminRoomsetsFetcherInterface> firstCoreFleetSyncer() {
  return coreFleetSyncerFor(std::nullopt);
}

}  // namespace

StockFleetHydrator::StockFleetHydrator(Services services) : services_(std::move(services)) {
  if (!services_.fleet) services_.fleet = di::ServiceLocator::current().tryGet<FleetStoreInterface>();
  if (!services_.isAdmin) services_.isAdmin = [] { return userStoreSays(&UserStore::isAdmin); };
  if (!services_.isMedAdmin) services_.isMedAdmin = [] { return userStoreSays(&UserStore::isMedAdmin); };
  if (!services_.isKarvoAdmin) services_.isKarvoAdmin = [] { return userStoreSays(&UserStore::isKarvoAdmin); };
  if (!services_.sotraEnabled) services_.sotraEnabled = [](const ObservableOrganization&) { return true; };
  if (!services_.fleetSyncer) {
    defaultSyncer_ = true;
    services_.fleetSyncer = firstCoreFleetSyncer;
  }
  if (services_.fleet) {
    // The fleet store empties its organization list when it is cleared (logout, change of user).
    clearedReaction_ = base::rx::reaction([fleet = services_.fleet] { return fleet->organizationList().empty(); },
                                          [hydrated = hydrated_](bool empty) {
                                            if (!empty) return;
                                            hydrated->labels.clear();
                                            ++hydrated->clears;
                                          });
  }
}

StockFleetHydrator::~StockFleetHydrator() = default;

base::async::Task<bool> StockFleetHydrator::hydrateForOrg(std::string organizationLabel) {
  if (organizationLabel.empty() || hydrated_->labels.contains(organizationLabel)) co_return true;
  if (!services_.isAdmin() && !services_.isMedAdmin() && !services_.isKarvoAdmin()) {
    smartPrint("StockFleetHydrator: skipped (" + organizationLabel + ": not an administrator)");
    co_return true;
  }
  std::shared_ptr<ObservableOrganization> organization;
  if (services_.fleet) {
    for (const auto& o : services_.fleet->organizationList())
      if (o && o->organizationLabel() == organizationLabel) organization = o;
  }
  if (!organization) throw std::logic_error("StockFleetHydrator: org " + organizationLabel + " not in FleetStore");
  if (!services_.sotraEnabled(*organization)) {
    smartPrint("StockFleetHydrator: skipped (" + organizationLabel + ": Sotra off)");
    co_return true;
  }
  auto fetcher = defaultSyncer_ ? coreFleetSyncerFor(organization->apiInstanceUrl()) : services_.fleetSyncer();
  if (!fetcher) {
    smartPrint("StockFleetHydrator: no UlvicoreSPFleet syncer registered yet for " + organizationLabel);
    co_return false;
  }
  auto hydrated = hydrated_;  // this hydrator may be gone when the load ends
  const auto clears = hydrated->clears;
  auto load = fetcher->fetchAdminAllRoomsets(organizationLabel);
  const auto outcome = co_await load;
  if (outcome != syncer::AdminRoomsetsFetcherInterface::Outcome::answered) {
    smartPrint("StockFleetHydrator: no answer for " + organizationLabel + ", tried again next time");
    co_return false;
  }
  // The fleet was cleared meanwhile: this load counts for nothing (and what it loaded is gone).
  if (hydrated->clears != clears) co_return false;
  hydrated->labels.insert(organizationLabel);
  smartPrint("StockFleetHydrator: hydrated " + organizationLabel + " (" +
             std::to_string(organization->dtoRoomsets().size()) + " roomsets, " +
             std::to_string(organization->allRooms().size()) + " rooms)");
  co_return true;
}

namespace {

base::async::Task<void> logged(base::async::Task<bool> task) {
  std::string failure;
  try {
    (void)co_await task;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) smartPrint(failure);
}

}  // namespace

void StockFleetHydrator::hydrateInBackground(std::string organizationLabel) {
  logged(hydrateForOrg(std::move(organizationLabel))).detach();
}

}  // namespace ulvi
