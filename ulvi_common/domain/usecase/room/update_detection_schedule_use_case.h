#pragma once

// Saves the schedule of one detection of a room on the server of its best record: the core server takes
// the schedule builder's content, the open API plain every-day hour and minute ranges for bed exit only.
// Only 200 and 204 count as success. No popup; the caller applies the saved schedule to the room itself.

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/room/models/update_detection_schedule_params.h"

namespace ulvi::usecase {

class UpdateDetectionScheduleUseCase final
    : public BaseUseCase<UpdateDetectionScheduleResult, UpdateDetectionScheduleParams> {
 public:
  base::async::Task<UpdateDetectionScheduleResult> execute(UpdateDetectionScheduleParams params) override;
};

}  // namespace ulvi::usecase
