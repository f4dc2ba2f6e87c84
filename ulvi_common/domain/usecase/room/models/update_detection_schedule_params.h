#pragma once

// The complete schedule of one detection of a room (bed exit, long-term missing, no bed return) with the
// duration threshold the last two need, and the result of saving it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace ulvi {
class ObservableRoom;
}

namespace ulvi::usecase {

struct UpdateDetectionScheduleParams {
  std::weak_ptr<ObservableRoom> room{};  // read before the request only
  AlertType alertType{};
  std::vector<TimescheduleItem> schedule{};
  std::optional<std::int64_t> threshold{};
};

struct UpdateDetectionScheduleResult {
  bool success = false;
  std::optional<std::string> error{};

  static UpdateDetectionScheduleResult succeeded() { return {true, std::nullopt}; }
  static UpdateDetectionScheduleResult failure(std::string error) { return {false, std::move(error)}; }
  // "UpdateDetectionScheduleResult(success: .., error: ..)".
  std::string toString() const {
    return std::string("UpdateDetectionScheduleResult(success: ") + (success ? "true" : "false") +
           ", error: " + error.value_or("null") + ")";
  }
  friend bool operator==(const UpdateDetectionScheduleResult&, const UpdateDetectionScheduleResult&) = default;
};

// The schedule-builder content text: {"alwaysEnabled": .., "items": ..}; alwaysEnabled when one item holds
// on every day and all day, and items is then null.
std::string scheduleContent(const std::vector<TimescheduleItem>& schedule);

}  // namespace ulvi::usecase
