#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/rx/disposer.h"

namespace ulvi {

class AlertSoundService;
class ObservableRoom;

// Watches every room of the fleet while the kiosk view is on screen and sounds the alert while at least one
// room is in an alert state that nobody took in charge here (a room marked handled counts as online while
// its mark lasts). The sound starts when a room enters alert (a room new to the set, also while others
// already sound) and stops when no room is left in alert.
class AlertMonitorService {
 public:
  struct Options {
    // The rooms watched, read inside the reaction. Default: FleetStore::allRooms of the service locator.
    std::function<std::vector<std::shared_ptr<ObservableRoom>>()> rooms;
  };

  AlertMonitorService();
  explicit AlertMonitorService(Options options);
  ~AlertMonitorService();

  // The process-wide monitor, created on first use.
  static AlertMonitorService& instance();
  static AlertMonitorService* setInstance(AlertMonitorService* s);

  // Assigned by the kiosk view before it starts the monitor; not owned.
  void setSoundService(AlertSoundService* sound) { sound_ = sound; }
  AlertSoundService* soundService() const { return sound_; }

  // Installs the reaction (no effect when monitoring).
  void startMonitoring();
  // Ends the reaction, stops the sound and forgets the rooms in alert (no effect when not monitoring).
  void stopMonitoring();

  bool isMonitoring() const { return monitoring_; }
  const std::set<std::string>& activeAlertRooms() const { return activeAlertRooms_; }

  // The room's identifier, else its label, else the empty text.
  static std::string roomKey(const ObservableRoom& room);

 private:
  void checkForActiveAlerts();

  Options options_;
  AlertSoundService* sound_ = nullptr;
  bool monitoring_ = false;
  std::set<std::string> activeAlertRooms_;
  base::rx::Disposer reaction_;
};

}  // namespace ulvi
