#pragma once

// The small store behind the room details: the sensor switch's loading flag and last error, and three flags
// per timed detection (options unfolded, options being saved, on/off switch being changed). It holds no room.
// Every lookup makes a new one: the dialog keeps one, the detection settings another.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"

namespace ulvi {
class ObservableRoom;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::kiosk {

// Nothing creates or reads one yet; the list stays empty.
struct RoomDetailsNotification {
  std::string message;
  friend bool operator==(const RoomDetailsNotification&, const RoomDetailsNotification&) = default;
};

class RoomDetailsStore {
 public:
  RoomDetailsStore() = default;
  RoomDetailsStore(const RoomDetailsStore&) = delete;
  RoomDetailsStore& operator=(const RoomDetailsStore&) = delete;

  // Tracked reads.
  const std::string& selectedEventsPeriod() const { return selectedEventsPeriod_.get(); }
  bool isSensorLoading() const { return isSensorLoading_.get(); }
  bool isBedExitOptionsSaving() const { return isBedExitOptionsSaving_.get(); }
  bool isLTMOptionsSaving() const { return isLTMOptionsSaving_.get(); }
  bool isNBROptionsSaving() const { return isNBROptionsSaving_.get(); }
  bool areAlertConfigurationBedExitOptionsVisible() const { return bedExitOptionsVisible_.get(); }
  bool areAlertConfigurationLTMOptionsVisible() const { return ltmOptionsVisible_.get(); }
  bool areAlertConfigurationNBROptionsVisible() const { return nbrOptionsVisible_.get(); }
  bool isBedExitEnabledToggling() const { return isBedExitEnabledToggling_.get(); }
  bool isLTMEnabledToggling() const { return isLTMEnabledToggling_.get(); }
  bool isNBREnabledToggling() const { return isNBREnabledToggling_.get(); }
  const base::rx::ObservableList<RoomDetailsNotification>& notifications() const { return notifications_; }
  const std::optional<std::string>& lastError() const { return lastError_.get(); }

  // Actions: each sets its flag to the value given (none inverts anything).
  void toogleBedExitOptionsVisibilityFlag(bool value);
  void toogleLTMOptionsVisibilityFlag(bool value);
  void toogleNBROptionsVisibilityFlag(bool value);
  void setIsBedExitOptionsSaving(bool value);
  void setIsLTMOptionsSaving(bool value);
  void setIsNBROptionsSaving(bool value);
  void toggleIsBedExitEnabled(bool value);
  void toggleIsLTMEnabled(bool value);
  void toggleIsNBREnabled(bool value);

  // Switches the room's sensor (fall detection) to the opposite of its current state; true on success, else
  // false with lastError set. The room is held for the request only.
  base::async::Task<bool> updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room);

  // "name: value" per field in declaration order, joined by ",\n".
  std::string toString() const;

 private:
  void set(base::rx::Observable<bool>& flag, const char* action, bool value);

  base::rx::Observable<std::string> selectedEventsPeriod_{"6 months", "_RoomDetailsStore.selectedEventsPeriod"};
  base::rx::Observable<bool> isSensorLoading_{false, "_RoomDetailsStore.isSensorLoading"};
  base::rx::Observable<bool> isBedExitOptionsSaving_{false, "_RoomDetailsStore.isBedExitOptionsSaving"};
  base::rx::Observable<bool> isLTMOptionsSaving_{false, "_RoomDetailsStore.isLTMOptionsSaving"};
  base::rx::Observable<bool> isNBROptionsSaving_{false, "_RoomDetailsStore.isNBROptionsSaving"};
  base::rx::Observable<bool> bedExitOptionsVisible_{false,
                                                    "_RoomDetailsStore.areAlertConfigurationBedExitOptionsVisible"};
  base::rx::Observable<bool> ltmOptionsVisible_{false, "_RoomDetailsStore.areAlertConfigurationLTMOptionsVisible"};
  base::rx::Observable<bool> nbrOptionsVisible_{false, "_RoomDetailsStore.areAlertConfigurationNBROptionsVisible"};
  base::rx::Observable<bool> isBedExitEnabledToggling_{false, "_RoomDetailsStore.isBedExitEnabledToggling"};
  base::rx::Observable<bool> isLTMEnabledToggling_{false, "_RoomDetailsStore.isLTMEnabledToggling"};
  base::rx::Observable<bool> isNBREnabledToggling_{false, "_RoomDetailsStore.isNBREnabledToggling"};
  base::rx::ObservableList<RoomDetailsNotification> notifications_{"_RoomDetailsStore.notifications"};
  base::rx::Observable<std::optional<std::string>> lastError_{std::nullopt, "_RoomDetailsStore.lastError"};
};

// A new store at every lookup (a factory); nothing when one is registered.
void registerRoomDetailsStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::kiosk
