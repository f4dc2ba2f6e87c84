#pragma once

// The current camera preview of a room's sensor as base64 text: POST /room/{roomOid}/sync-preview on the
// client registered under the room's server URL, "data"."binary" of the answer.

#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"

namespace ulvi::usecase {

class GetPreviewUseCase final : public GetPreviewUseCaseInterface {
 public:
  base::async::Task<std::optional<std::string>> execute(GetPreviewParams params) override;
};

}  // namespace ulvi::usecase
