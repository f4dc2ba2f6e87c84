#pragma once

// Suspends the calls that the room's alert triggers, on the core server only. True when the server accepted (2xx);
// false otherwise, after an error popup, except for a room of another server kind, which is skipped without a popup.

#include "ulvi_common/domain/usecase/alert/models/take_in_charge_alert_use_case_params.h"
#include "ulvi_common/domain/usecase/base_use_case.h"

namespace ulvi::usecase {

class SnoozeAlertUseCase final : public BaseUseCase<bool, TakeInChargeAlertUseCaseParams> {
 public:
  base::async::Task<bool> execute(TakeInChargeAlertUseCaseParams params) override;
};

}  // namespace ulvi::usecase
