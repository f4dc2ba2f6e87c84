#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::kiosk {

void RoomDetailsStore::set(base::rx::Observable<bool>& flag, const char* action, bool value) {
  base::rx::action(std::string("_RoomDetailsStore.") + action, [&] { flag.set(value); });
}

void RoomDetailsStore::toogleBedExitOptionsVisibilityFlag(bool v) {
  set(bedExitOptionsVisible_, "toogleBedExitOptionsVisibilityFlag", v);
}
void RoomDetailsStore::toogleLTMOptionsVisibilityFlag(bool v) {
  set(ltmOptionsVisible_, "toogleLTMOptionsVisibilityFlag", v);
}
void RoomDetailsStore::toogleNBROptionsVisibilityFlag(bool v) {
  set(nbrOptionsVisible_, "toogleNBROptionsVisibilityFlag", v);
}
void RoomDetailsStore::setIsBedExitOptionsSaving(bool v) {
  set(isBedExitOptionsSaving_, "setIsBedExitOptionsSaving", v);
}
void RoomDetailsStore::setIsLTMOptionsSaving(bool v) { set(isLTMOptionsSaving_, "setIsLTMOptionsSaving", v); }
void RoomDetailsStore::setIsNBROptionsSaving(bool v) { set(isNBROptionsSaving_, "setIsNBROptionsSaving", v); }
void RoomDetailsStore::toggleIsBedExitEnabled(bool v) { set(isBedExitEnabledToggling_, "toggleIsBedExitEnabled", v); }
void RoomDetailsStore::toggleIsLTMEnabled(bool v) { set(isLTMEnabledToggling_, "toggleIsLTMEnabled", v); }
void RoomDetailsStore::toggleIsNBREnabled(bool v) { set(isNBREnabledToggling_, "toggleIsNBREnabled", v); }

base::async::Task<bool> RoomDetailsStore::updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room) {
  base::rx::action("_RoomDetailsStore.updateSensorActivation", [&] {
    isSensorLoading_.set(true);
    lastError_.set(std::nullopt);
  });
  const bool enable = !room->enabled();
  base::json::Json answer;
  try {
    answer = co_await room->updateEnabled(enable);
  } catch (const std::exception& e) {
    answer = base::json::Json{{"success", false}, {"error", e.what()}};
  }
  room.reset();
  const bool ok = answer.is_object() && answer.contains("success") && answer["success"].is_boolean() &&
                  answer["success"].get<bool>();
  base::rx::action("_RoomDetailsStore.updateSensorActivation", [&] {
    if (!ok) {
      std::string error = ulvi::tr("common.error.unknown");
      if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
        error = answer["error"].get<std::string>();
      lastError_.set(std::move(error));
    }
    isSensorLoading_.set(false);
  });
  co_return ok;
}

std::string RoomDetailsStore::toString() const {
  auto b = [](const base::rx::Observable<bool>& o) { return std::string(o.peek() ? "true" : "false"); };
  std::string notifications = "[";
  for (std::size_t i = 0; i < notifications_.peek().size(); ++i)
    notifications += (i ? ", " : "") + notifications_.peek()[i].message;
  notifications += "]";
  return "selectedEventsPeriod: " + selectedEventsPeriod_.peek() + ",\n" + "isSensorLoading: " + b(isSensorLoading_) +
         ",\n" + "isBedExitOptionsSaving: " + b(isBedExitOptionsSaving_) + ",\n" +
         "isLTMOptionsSaving: " + b(isLTMOptionsSaving_) + ",\n" + "isNBROptionsSaving: " + b(isNBROptionsSaving_) +
         ",\n" + "areAlertConfigurationBedExitOptionsVisible: " + b(bedExitOptionsVisible_) + ",\n" +
         "areAlertConfigurationLTMOptionsVisible: " + b(ltmOptionsVisible_) + ",\n" +
         "areAlertConfigurationNBROptionsVisible: " + b(nbrOptionsVisible_) + ",\n" +
         "isBedExitEnabledToggling: " + b(isBedExitEnabledToggling_) + ",\n" +
         "isLTMEnabledToggling: " + b(isLTMEnabledToggling_) + ",\n" +
         "isNBREnabledToggling: " + b(isNBREnabledToggling_) + ",\n" + "notifications: " + notifications + ",\n" +
         "lastError: " + lastError_.peek().value_or("null");
}

void registerRoomDetailsStore(ulvi::di::ServiceLocator& locator) {
  locator.registerFactoryIfAbsent<RoomDetailsStore>([] { return std::make_shared<RoomDetailsStore>(); });
}

}  // namespace tevra::kiosk
