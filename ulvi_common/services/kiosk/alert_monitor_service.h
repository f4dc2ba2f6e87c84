#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
    // Runs its callback once, later: rooms new to the monitor are read from then on. The kiosk view runs it
    // after the next frame, so that the first screen of a 2,000-room fleet is not held by 2,000 rooms' alert
    // states. None: new rooms are read at once.
    std::function<void(std::function<void()>)> later{};
  };

  AlertMonitorService();
  explicit AlertMonitorService(Options options);
  ~AlertMonitorService();

  // The process-wide monitor, created on first use.
  static AlertMonitorService& instance();
  static AlertMonitorService* setInstance(AlertMonitorService* s);

  // Assigned by the kiosk view before it starts the monitor; not owned.
  void setSoundService(AlertSoundService* sound) { sound_ = sound; }
  // Options::later, for the process-wide monitor.
  void setLater(std::function<void(std::function<void()>)> later) { options_.later = std::move(later); }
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
  void watch();
  void admitArrivals();

  Options options_;
  AlertSoundService* sound_ = nullptr;
  bool monitoring_ = false;
  std::set<std::string> activeAlertRooms_;
  // The rooms whose alert state is read (all of them without Options::later), and whether their admission
  // is on its way.
  std::set<const ObservableRoom*> admitted_;
  bool admitting_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  base::rx::Disposer reaction_;
};

}  // namespace ulvi
