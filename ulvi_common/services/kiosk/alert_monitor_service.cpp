#include "ulvi_common/services/kiosk/alert_monitor_service.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/alert_status.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"
#include "ulvi_common/utils/console.h"

namespace ulvi {
namespace {

AlertMonitorService* installedAlertMonitor = nullptr;

bool isActiveAlert(AlertStatus s) {
  return s == AlertStatus::fallAlert || s == AlertStatus::bedExit || s == AlertStatus::longTermMissing ||
         s == AlertStatus::noBedReturn;
}

}  // namespace

AlertMonitorService::AlertMonitorService() : AlertMonitorService(Options{}) {}

AlertMonitorService::AlertMonitorService(Options options) : options_(std::move(options)) {
  if (!options_.rooms) {
    options_.rooms = [] { return di::ServiceLocator::current().get<FleetStore>()->allRooms(); };
  }
}

AlertMonitorService::~AlertMonitorService() { reaction_.dispose(); }

AlertMonitorService& AlertMonitorService::instance() {
  if (installedAlertMonitor) return *installedAlertMonitor;
  static AlertMonitorService* process = new AlertMonitorService();  // lives for the process
  return *process;
}

AlertMonitorService* AlertMonitorService::setInstance(AlertMonitorService* s) {
  auto* previous = installedAlertMonitor;
  installedAlertMonitor = s;
  return previous;
}

std::string AlertMonitorService::roomKey(const ObservableRoom& room) {
  if (auto oid = room.oid()) return *oid;
  if (auto label = room.label()) return *label;
  return {};
}

void AlertMonitorService::startMonitoring() {
  if (monitoring_) return;
  monitoring_ = true;
  printLine("🔊 AlertMonitorService: Démarrage de la surveillance réactive des alertes");
  watch();
}

void AlertMonitorService::watch() {
  reaction_.dispose();
  reaction_ = base::rx::autorun([this] { checkForActiveAlerts(); }, {.name = "AlertMonitorService.check"});
}

// The rooms there now are read from now on; the reaction starts again so that it tracks their states.
void AlertMonitorService::admitArrivals() {
  admitting_ = false;
  if (!monitoring_) return;
  for (const auto& room : base::rx::untracked([&] { return options_.rooms(); }))
    if (room) admitted_.insert(room.get());
  watch();
}

void AlertMonitorService::stopMonitoring() {
  if (!monitoring_) return;
  monitoring_ = false;
  reaction_.dispose();
  admitted_.clear();
  admitting_ = false;
  if (sound_) sound_->stopAlertSound();
  activeAlertRooms_.clear();
  printLine("🔊 AlertMonitorService: Arrêt de la surveillance des alertes");
}

void AlertMonitorService::checkForActiveAlerts() {
  std::set<std::string> now;
  bool arriving = false;
  try {
    for (const auto& room : options_.rooms()) {
      if (!room) continue;
      if (options_.later && !admitted_.count(room.get())) {
        arriving = true;
        continue;
      }
      if (isActiveAlert(room->getAlertStatus())) now.insert(roomKey(*room));
    }
  } catch (const std::exception& e) {
    printLine(std::string("🔊 AlertMonitorService: Erreur lors de la vérification des alertes: ") + e.what(),
              base::sys::LogPriority::kError);
    return;
  }
  if (arriving && !admitting_) {
    admitting_ = true;
    options_.later([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) admitArrivals();
    });
  }
  bool entered = false;
  for (const auto& key : now) entered = entered || !activeAlertRooms_.count(key);
  if (!now.empty() && entered) {
    printLine("🔊 AlertMonitorService: " + std::to_string(now.size()) + " chambre(s) avec alerte(s) active(s)");
    if (sound_) sound_->playAlertSound();
  } else if (now.empty() && !activeAlertRooms_.empty()) {
    // A room still to be read may be in alert: the pass after its admission decides, rather than the sound
    // stopping and starting again.
    if (arriving) return;
    printLine("🔊 AlertMonitorService: Plus d'alertes actives, arrêt du son");
    if (sound_) sound_->stopAlertSound();
  }
  activeAlertRooms_ = std::move(now);
}

}  // namespace ulvi
