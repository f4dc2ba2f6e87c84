/*
 * Runs one switch of a room's sensor and publishes its course through loading_ and lastError_,
 * next to the returned bool. The first action raises the loading flag and the last one lowers it,
 * also after a caught exception.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"

#include <exception>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::details {

base::async::Task<bool> LocalRoomSensorSwitch::updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room) {
  // The old error goes in the same action that starts loading, so a new run does not show the
  // previous failure.
  base::rx::action("_RoomSensorSwitch.updateSensorActivation", [&] {
    loading_.set(true);
    lastError_.set(std::nullopt);
  });
  std::string error = "Unknown error occurred";
  bool ok = false;
  try {
    // A null room skips the call and ends as a failure with the default error text.
    if (room) {
      auto switching = room->updateEnabled(!room->enabled());
      const base::json::Json answer = co_await switching;
      // An answer that is not an object, or has no "success" entry, counts as a failure.
      ok = answer.is_object() && answer.value("success", false) == true;
      if (!ok && answer.is_object()) {
        auto it = answer.find("error");
        if (it != answer.end() && it->is_string() && !it->get<std::string>().empty()) error = it->get<std::string>();
      }
    }
  } catch (const std::exception&) {
    // A switch that could not even start (no use case registered) is a failure like any other.
    ok = false;
  }
  base::rx::action("_RoomSensorSwitch.updateSensorActivation", [&] {
    if (!ok) lastError_.set(error);
    loading_.set(false);
  });
  co_return ok;
}

}  // namespace tevra::kiosk::details
