#pragma once

// Records on the room's server that a carer has taken the room's alert in charge: the core server for core
// rooms, the open API for every other kind. True when the server accepted (2xx); false otherwise, after an
// error popup.

#include "ulvi_common/domain/usecase/alert/models/take_in_charge_alert_use_case_params.h"
#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi::usecase {

class TakeInChargeAlertUseCase final : public BaseUseCase<bool, TakeInChargeAlertUseCaseParams> {
 public:
  base::async::Task<bool> execute(TakeInChargeAlertUseCaseParams params) override;
  // The same request without any popup: done, or why not, for a screen that says it itself.
  base::async::Task<ChangeOutcome> attempt(TakeInChargeAlertUseCaseParams params);
};

}  // namespace ulvi::usecase
