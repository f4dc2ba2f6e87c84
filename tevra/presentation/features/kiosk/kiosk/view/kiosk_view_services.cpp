// The kiosk page's facts and actions over the application's stores and services.
#include <glibmm/main.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk {
namespace {

// A room without any label counts as hidden, like one whose label starts with "_", so callers may
// dereference the label once this returned false. An empty but present label is not hidden.
bool hidden(const std::optional<std::string>& label) { return !label || label->starts_with('_'); }

// The syncer store's list can hold other kinds too; the three fleet facts below skip whatever
// fails this test.
bool isFleetPoll(const ulvi::syncer::KarvoDataSyncer& syncer) {
  return syncer.kind() == ulvi::syncer::SyncerKind::OldApiSPFleet ||
         syncer.kind() == ulvi::syncer::SyncerKind::UlvicoreSPFleet;
}

}  // namespace

// GLib runs idle sources of this priority after GTK's own resize and redraw work, so a pending
// frame is drawn first. The call runs once and hands back nothing to cancel it with, so fn must
// own or check whatever it touches.
void afterNextFrame(std::function<void()> fn) {
  Glib::signal_idle().connect_once(std::move(fn), Glib::PRIORITY_DEFAULT_IDLE);
}

// The closures hold the stores themselves, not the locator, and read them anew on each call, which
// is what lets a reaction track them. Without a syncer store the three syncer facts answer false
// or an empty list.
KioskViewFacts kioskViewFactsFrom(ulvi::di::ServiceLocator& locator) {
  auto fleet = locator.get<ulvi::FleetStore>();
  auto syncers = locator.tryGet<ulvi::syncer::KarvoDataSyncerStore>();
  KioskViewFacts facts;
  facts.polling = [fleet] { return fleet->sp_loading(); };
  facts.initialized = [fleet] { return fleet->initialized(); };
  facts.groupCount = [fleet] { return fleet->roomsGroupedByRoomset().size(); };
  facts.organizationLabel = [fleet] {
    auto org = fleet->currentOrganization();
    return org ? org->organizationLabel() : std::string();
  };
  facts.visibleCareUnits = [fleet] {
    std::vector<std::string> units;
    std::set<std::string> seen;
    auto org = fleet->currentOrganization();
    if (!org) return units;
    for (const auto& room : org->rooms()) {
      auto roomset = room ? room->roomset() : nullptr;
      auto label = roomset ? roomset->label() : std::nullopt;
      // The hidden test comes first, so the label is dereferenced only when there is one. Units
      // keep the order in which the rooms first name them: rooms labelled A, _B, A, C give A, C.
      if (hidden(label) || !seen.insert(*label).second) continue;
      units.push_back(*label);
    }
    return units;
  };
  facts.fleetNeverLoaded = [syncers] {
    if (!syncers) return false;
    bool enabled = false;
    for (const auto& syncer : syncers->syncers()) {
      if (!syncer || !isFleetPoll(*syncer)) continue;
      // One initialized fleet poll settles the answer, even if it is disabled now. Otherwise one
      // enabled poll is enough for true, and with no fleet poll in the list the answer is false.
      if (syncer->isInitialized()) return false;
      enabled = enabled || syncer->sp_enabled();
    }
    return enabled;
  };
  facts.fleetDataFault = [syncers] {
    if (!syncers) return false;
    for (const auto& syncer : syncers->syncers())
      if (syncer && isFleetPoll(*syncer) && syncer->sp_dataFault()) return true;
    return false;
  };
  facts.unreadCareUnits = [syncers] {
    std::vector<std::string> units;
    if (!syncers) return units;
    for (const auto& syncer : syncers->syncers()) {
      if (!syncer || !isFleetPoll(*syncer)) continue;
      // The same unit may be unread in several polls. The linear search keeps it once, at its
      // first place, where a set alone would lose the answer order.
      for (auto& unit : syncer->sp_unreadCareUnits())
        if (!hidden(unit) && std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
    }
    return units;
  };
  // Read once here, unlike the facts above, so it does not change during the page's life.
  facts.linuxKiosk = ulvi::KarvoApp::isLinuxKiosk();
  return facts;
}

// An action whose service is not registered stays an empty function, which the view model takes as
// nothing to do.
KioskViewActions kioskViewActionsFrom(ulvi::di::ServiceLocator& locator) {
  auto fleet = locator.get<ulvi::FleetStore>();
  auto syncers = locator.tryGet<ulvi::syncer::KarvoDataSyncerStore>();
  auto messages = locator.tryGet<ulvi::MessageStore>();
  auto windows = locator.tryGet<ulvi::FloatingWindowService>();
  KioskViewActions actions;
  // The sound service and the deferral hook are set before monitoring starts, so the first alert
  // already finds them. A missing sound service is only logged; the monitor starts all the same.
  actions.startAlertMonitor = [] {
    auto& monitor = ulvi::AlertMonitorService::instance();
    monitor.setSoundService(ulvi::TevraAlertSoundService::instance());
    monitor.setLater(afterNextFrame);
    if (!monitor.soundService()) ulvi::logger().user("KioskView: no alert sound service; alerts stay silent");
    monitor.startMonitoring();
  };
  actions.stopAlertMonitor = [] { ulvi::AlertMonitorService::instance().stopMonitoring(); };
  if (messages) actions.fetchMessages = [messages] { return messages->fetchMessages(); };
  // The page knows a care unit only by its label, so the roomset is looked up again at the time of
  // the press. If the organization or the label has gone since, nothing is selected.
  actions.selectCareUnit = [fleet](const std::string& label) {
    auto org = fleet->currentOrganization();
    if (!org) return;
    for (const auto& roomset : org->roomSets()->peek())
      if (roomset && roomset->label() == label) fleet->selectRoomset(roomset);
  };
  if (syncers) actions.restartSyncers = [syncers] { return syncers->restartSyncers(); };
  if (windows) actions.closeFloatingWindows = [windows] { windows->closeAll(); };
  actions.logPerf = [](const std::string& line) { ulvi::logger().perf(line); };
  actions.logSyncerError = [](const std::string& line) { ulvi::logger().syncerError(line); };
  return actions;
}

}  // namespace tevra::kiosk
