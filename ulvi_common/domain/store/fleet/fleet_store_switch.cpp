// FleetStore: switching the current organization (and the other stores with it), saving the choice, and
// noticing when the current organization's serving instance changes.
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// Switches the current organization and carries the change through to the roomset selection, the
// other stores and the saved choice. setCurrentOrganization does the synchronous part in one
// action: it replaces the organization, clears what belonged to the old one, then starts the
// restore and the save without waiting for them. switchOtherStores runs each dependent step on its
// own. Separately, a reaction remembers the organization's label and API address and logs when the
// address changes under the same label.
const char* boolText(bool b) { return b ? "true" : "false"; }

// "openAPI", "ulvicore", "unknown".
std::string apiTypeName(ApiType t) {
  std::string s(toString(t));
  // Text after the first dot is kept, so "X.openAPI" gives "openAPI"; text without a dot is
  // returned whole.
  auto dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}

}  // namespace

// ---- switching the current organization ----

void FleetStore::setCurrentOrganization(OrganizationPtr organization) {
  if (!organization) return;
  base::rx::action("_FleetStore.setCurrentOrganization", [&] {
    const std::string label = organization->organizationLabel();
    auto current = currentOrganizationCell_.peek();
    // Organizations are compared by label, not by object, so a newly loaded object for the same
    // organization counts as the same.
    const bool same = current && current->organizationLabel() == label;
    // The same label is a no-op only if the current object already has source data. Otherwise the
    // call goes on and puts the new object in its place.
    if (same && !current->SourceDTO_Organization().empty()) return;

    // Room and roomset belong to the organization being replaced. All three cells change inside
    // one action, so observers do not see an old room beside the new organization.
    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    currentOrganizationCell_.set(organization);

    if (same) {
      logger().syncer("FleetStore: Same organization (" + label + "), keeping selectedRoomsets and cache");
    } else {
      logger().syncer("FleetStore: Different organization, clearing selectedRoomsets and cache");
      // Emptied before the restore decision below, so nothing selected for the old organization is
      // merged into the new one.
      selectedRoomsets_.clear();
      hasExplicitRoomsetSelection_.set(false);
      roomsetSelectionCache_.reset();
      smartPrint("🔧 FleetStore: Cleared cache for new organization");
    }

    smartPrint("🏢 FleetStore: _currentOrganization set to: " + label);
    notifyInactivityConfigChanged();

    if (isNewLogin_.peek()) {
      if (label == "karvo") {
        smartPrint("FleetStore: Keeping isNewLogin flag for Karvo admin organization: " + label);
      } else {
        smartPrint("FleetStore: Clearing isNewLogin flag for organization: " + label);
        isNewLogin_.set(false);
      }
    }

    smartPrint("FleetStore: Setting current organization: " + label);
    smartPrint(std::string("FleetStore: Organization api type : ") + apiTypeName(organization->apiInstanceType()));
    smartPrint("FleetStore: Organization api url: " + organization->apiInstanceUrl().value_or("null"));
    smartPrint(std::string("FleetStore: Organization orgIsMigrated: ") + boolText(organization->orgIsMigrated()));
    smartPrint("FleetStore: Organization roomSets count: " + std::to_string(organization->roomSets()->peek().size()));

    const bool selectionEmpty = selectedRoomsets_.peek().empty();
    const bool explicitSel = hasExplicitRoomsetSelection_.peek();
    // A new label always restores. For the same label, a selection that is not empty is kept, and
    // so is an explicitly empty one; only an empty selection nobody chose is restored.
    const bool shouldRestore = !same || (selectionEmpty && !explicitSel);
    smartPrint(std::string("🔧 FleetStore: shouldRestore=") + boolText(shouldRestore) + " for org=\"" + label +
               "\" (orgChanged=" + boolText(!same) + ", selectionEmpty=" + boolText(selectionEmpty) +
               ", hasExplicit=" + boolText(explicitSel) + ")");
    if (shouldRestore) {
      smartPrint("🔧 FleetStore: Restoring roomset selection for org=\"" + label + "\"...");
      _restoreSelectedRoomsetsAsync(organization).detach();
    } else {
      smartPrint("🔧 FleetStore: Skipping restore for org=\"" + label + "\" - keeping current selection (" +
                 std::to_string(selectedRoomsets_.peek().size()) + " roomsets)");
    }

    // Runs after the organization cell is set, so a store that asks for the current organization
    // while switching gets the new one.
    switchOtherStores();
    // The clock stops at clearStore; a new current organization means someone is logged in again.
    if (!minuteTimer_.active() && !firstMinuteDelay_.active()) _startCurrentMinuteTimer();
    _saveUserOrganizationAsync(organization).detach();
    smartPrint("🏢 FleetStore.setCurrentOrganization COMPLETED - Final organization: " + label);
  });
}

void FleetStore::switchOtherStores() {
  // The locator given at registration is preferred; the current one serves when none was supplied.
  auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
  // Each store on its own: one that fails (or is not registered yet) must not keep the later ones on the
  // previous organization.
  auto each = [](auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      logger().syncerError("Error updating stores on organization change", LogError(e));
    }
  };
  each([&] { locator.get<SyncerScopeSwitchInterface>()->SwitchContext(); });
  each([&] {
    auto alerts = locator.get<AlertStoreSwitchInterface>();
    alerts->switchContext();
    alerts->clearLoadingState();
  });
  each([&] { locator.get<UserListSwitchInterface>()->SwitchContext(); });
  each([&] { locator.get<StatisticsStoreSwitchInterface>()->switchContext(); });
  each([&] { locator.get<NotificationChannelStoreSwitchInterface>()->switchContext(); });
  each([&] {
    auto filters = locator.get<AlertFilterStoreSwitchInterface>();
    // Filters are cleared first, so the clearing does not touch the date range set next.
    filters->clearFilters();
    // The clock is read once, so the range ends now and is exactly kSwitchDateRange long.
    const auto now = base::sys::Clock::current().now();
    filters->setDateRange(SwitchDateRange{now - kSwitchDateRange, now});
  });
  // Kept apart from the earlier context switch, so the dates are still set if that step failed.
  each([&] {
    auto statistics = locator.get<StatisticsStoreSwitchInterface>();
    statistics->setDateOption("last_3_months");
    const auto later = base::sys::Clock::current().now();
    statistics->setDateRange(SwitchDateRange{later - kSwitchDateRange, later});
  });
}

base::async::Task<void> FleetStore::_saveUserOrganizationAsync(OrganizationPtr organization) {
  const std::string label = organization->organizationLabel();
  try {
    auto user = sessionUser();
    // Without a user or an email the label goes under one shared default key; with an email it
    // goes into that user's login history.
    if (!user || !user->email()) {
      // Awaited here (the caller does not wait for the save) so that a failing write is logged.
      co_await services_.secureStorage->write(std::string(kDefaultOrgKey), label);
      logger().syncer("FleetStore: Saved global organization " + label);
      co_return;
    }
    const std::string email = *user->email();
    auto history = services_.loginHistory ? services_.loginHistory() : nullptr;
    // Thrown to reach the handler below, so a missing history is logged like a failed write and
    // does not pass unnoticed.
    if (!history) throw std::runtime_error("no login history");
    co_await history->saveUserOrganization(email, label);
    logger().syncer("FleetStore: Saved organization " + label + " for user " + email);
  } catch (const std::exception& e) {
    logger().syncerError("Error saving user organization", LogError(e));
  }
}

// ---- the serving instance of the current organization ----

void FleetStore::_setupOrganizationApiChangeListener() {
  using Pair = std::optional<std::pair<std::string, std::optional<std::string>>>;
  apiChangeListener_ = base::rx::reaction(
      [this]() -> Pair {
        // A tracked read: the reaction follows both a change of organization and a change of its
        // address.
        auto org = currentOrganization();
        if (!org) return std::nullopt;
        return std::make_pair(org->organizationLabel(), org->apiInstanceUrl());
      },
      [this](const Pair& pair) {
        if (!pair) {
          // With no current organization the old pair is dropped, so the next one is not compared
          // with it.
          rememberedApiSource_.reset();
          return;
        }
        // Logged only for the same label with both addresses known and different. ("A", u1) to
        // ("A", u2) is logged; ("A", none) to ("A", u1) and ("A", u1) to ("B", u2) are not.
        if (rememberedApiSource_ && rememberedApiSource_->first == pair->first && rememberedApiSource_->second &&
            pair->second && *rememberedApiSource_->second != *pair->second) {
          logger().user("🔄 [FleetStore] API SOURCE CHANGED for org \"" + pair->first +
                        "\": " + *rememberedApiSource_->second + " → " + *pair->second);
          logger().user("🔄 [FleetStore] Migration finalized/unpublished detected - syncers will reload data");
        }
        // Stored even when the address is none, so going from u1 to none and then to u2 is not
        // logged as a change.
        rememberedApiSource_ = pair;
      },
      {.equals = base::rx::neverEqual, .name = "_FleetStore.organizationApiChangeListener"});
  // The reaction's effect never runs at set-up, so the pair it starts from is remembered here.
  rememberedApiSource_ = base::rx::untracked([this]() -> Pair {
    auto org = currentOrganizationCell_.peek();
    if (!org) return std::nullopt;
    return std::make_pair(org->organizationLabel(), org->apiInstanceUrl());
  });
}

}  // namespace ulvi
