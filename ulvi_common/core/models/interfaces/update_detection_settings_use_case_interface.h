#pragma once

// The detection-switch use case as the room's actions call it. The use case sends the switch to the room's
// server; on success it marks the switch optimistically and rewrites it in the room's best record. It never
// fails: a refusal or an error is a result. Registered in the service locator under this type.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace ulvi {

class ObservableRoom;

struct UpdateDetectionSettingsParams {
  // The room, held weakly: a room dropped during the request (logout, a poll that removes it) is not
  // written to afterwards.
  std::weak_ptr<ObservableRoom> room{};
  AlertType alertType{};
  bool enable = false;
  std::optional<std::vector<TimescheduleItem>> schedule{};
  std::optional<std::int64_t> threshold{};
};

struct UpdateDetectionSettingsResult {
  bool success = false;
  std::optional<std::string> error{};
  // The switch state to show: the new value on success, the room's current one otherwise.
  bool isEnabled = false;
};

class UpdateDetectionSettingsUseCaseInterface {
 public:
  virtual ~UpdateDetectionSettingsUseCaseInterface() = default;
  virtual base::async::Task<UpdateDetectionSettingsResult> execute(UpdateDetectionSettingsParams params) = 0;
};

}  // namespace ulvi
