/*
 * Supplies the list from which a kiosk's new organization is picked, along with the
 * per-organization counts shown on the tiles. The organizations stay in the fleet store: the list
 * is filtered afresh from it on each read, and loading merely waits for that store to fill.
 * Counting takes two steps, first copying plain facts out of the observable organization and then
 * adding them up, so the sums need no observables. A selection leaves through the callbacks given
 * in the options.
 */
#include "tevra/presentation/features/home/store/organization_target_selector_store.h"

#include <glib.h>

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::home {

namespace {

// Lower-cases UTF-8 text, accented letters included, which a byte-wise tolower would not do. GLib
// allocates the result, so it is copied and then released with g_free.
std::string lower(const std::string& text) {
  gchar* down = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = down ? down : "";
  g_free(down);
  return out;
}

}  // namespace

// Example: a roomset "A" with 3 dtoRooms and states 1, -1 and none, plus a roomset "_x" with 2
// dtoRooms and state 1, gives 2 roomsets, 5 rooms, 3 sensors and 1 online sensor.
OrganizationFigures organizationFigures(const std::vector<RoomsetFacts>& roomsets) {
  OrganizationFigures figures;
  figures.roomsets = roomsets.size();
  for (const auto& roomset : roomsets) {
    figures.rooms += roomset.dtoRooms;
    // Roomsets whose label begins with "_" hold no sensors of the organization's own.
    if (roomset.label && roomset.label->starts_with("_")) continue;
    for (const auto& online : roomset.roomsOnline) {
      ++figures.sensors;
      // An unknown state adds to the sensors but not to the online ones; a known value other than
      // -1 counts as online.
      if (online && *online != -1) ++figures.onlineSensors;
    }
  }
  return figures;
}

std::vector<RoomsetFacts> roomsetFacts(const ulvi::ObservableOrganization& organization) {
  std::vector<RoomsetFacts> facts;
  const auto roomsets = organization.roomSets();
  if (!roomsets) return facts;
  for (const auto& roomset : *roomsets) {
    if (!roomset) continue;
    RoomsetFacts fact;
    fact.label = roomset->label();
    fact.dtoRooms = roomset->dtoRooms().size();
    if (const auto rooms = roomset->rooms()) {
      // A null room is kept as an unknown state, so it still counts as a sensor, whereas a null
      // roomset is left out altogether.
      for (const auto& room : *rooms) fact.roomsOnline.push_back(room ? room->isOnline() : std::nullopt);
    }
    facts.push_back(std::move(fact));
  }
  return facts;
}

bool passesTargetFilter(const std::string& label, const std::optional<std::string>& customerName,
                        const std::string& currentLabel, const std::string& query) {
  // Compared exactly, before the query is looked at, so no search can bring the current
  // organization back.
  if (label == currentLabel) return false;
  if (query.empty()) return true;
  const std::string q = lower(query);
  // With the query "NOR", a label "nordic" passes because both sides are lowered first. A missing
  // customer name is treated as empty text and cannot match, since the query is not empty here.
  return lower(label).find(q) != std::string::npos || lower(customerName.value_or("")).find(q) != std::string::npos;
}

std::shared_ptr<OrganizationTargetSelectorStore> OrganizationTargetSelectorStore::create(Options options) {
  return std::shared_ptr<OrganizationTargetSelectorStore>(new OrganizationTargetSelectorStore(std::move(options)));
}

bool OrganizationTargetSelectorStore::loading() const { return options_.fleet->organizationList().empty(); }

std::vector<OrganizationTargetSelectorStore::OrganizationPtr> OrganizationTargetSelectorStore::organizations() const {
  std::vector<OrganizationPtr> out;
  // Read before the loop, so a tracking caller depends on the query even while the list is empty.
  const std::string& q = query();
  for (const auto& organization : options_.fleet->organizationList()) {
    if (organization && passesTargetFilter(organization->organizationLabel(), organization->erpCustomerName(),
                                           options_.currentLabel, q))
      out.push_back(organization);
  }
  return out;
}

// Nobody awaits the detached task, so load() catches and logs standard exceptions itself.
void OrganizationTargetSelectorStore::start() { load().detach(); }

base::async::Task<void> OrganizationTargetSelectorStore::load() {
  // Keeps the store alive during the wait, as the detached task has no other owner for it.
  auto self = shared_from_this();
  auto& log = ulvi::Logger::instance();
  try {
    log.user("OrganizationTargetSelector: Loading organizations...");
    // Waits only when the list is empty. Nothing is stored afterwards: the count is just logged,
    // and the view sees new organizations through its own tracked reads.
    if (base::rx::untracked([&] { return options_.fleet->organizationList().empty(); })) {
      log.user("OrganizationTargetSelector: No organizations in FleetStore, waiting for them to load...");
      if (options_.waitForOrganizations) co_await options_.waitForOrganizations();
    }
    const auto count = base::rx::untracked([&] { return options_.fleet->organizationList().size(); });
    log.user("OrganizationTargetSelector: Found " + std::to_string(count) + " organizations in FleetStore");
  } catch (const std::exception& e) {
    log.userError("Error loading organizations with stats", e);
  }
}

void OrganizationTargetSelectorStore::select(const OrganizationPtr& organization) {
  if (!organization) return;
  // The label is copied out first, so both callbacks get the same text whatever they do to the
  // organization. The opening is recorded before the choice is handed over, and either callback
  // may be absent.
  const std::string label = base::rx::untracked([&] { return organization->organizationLabel(); });
  ulvi::Logger::instance().user("OrganizationTargetSelector: User selected organization: " + label);
  if (options_.recordOrganizationOpened) options_.recordOrganizationOpened(label);
  if (options_.onSelected) options_.onSelected(label);
}

}  // namespace tevra::home
