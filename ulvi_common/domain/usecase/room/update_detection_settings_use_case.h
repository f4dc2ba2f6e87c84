#pragma once

// Switches one detection (fall, bed exit, long-term missing, no bed return) of a room on or off on the
// server of the room's best record; on success marks the switch optimistically and rewrites it in that
// record. Never shows a popup: the caller shows the result's error.

#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"

namespace ulvi::usecase {

class UpdateDetectionSettingsUseCase final : public UpdateDetectionSettingsUseCaseInterface {
 public:
  base::async::Task<UpdateDetectionSettingsResult> execute(UpdateDetectionSettingsParams params) override;
};

}  // namespace ulvi::usecase
