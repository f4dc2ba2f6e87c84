#pragma once

// Switches close follow-up of a room on its server and, on success, rewrites `enableFollowUp` of the
// room's best record. True when the server accepted; false otherwise, also when the client lookup or the
// transport fails (logged). No popup, no optimistic mark.

#include "ulvi_common/core/models/interfaces/update_follow_up_enabled_use_case_interface.h"

namespace ulvi::usecase {

class UpdateFollowUpEnabledUseCase final : public UpdateFollowUpEnabledUseCaseInterface {
 public:
  base::async::Task<bool> execute(UpdateFollowUpEnabledParams params) override;
};

}  // namespace ulvi::usecase
