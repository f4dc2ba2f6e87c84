#pragma once

// The sensor preview use case: the preview image of the room's sensor as text, absent when there is none.
// Registered in the service locator under this type.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"  // RoomSource, SourceMap

namespace ulvi {

struct GetPreviewParams {
  std::string roomOid;
  ApiType apiType = ApiType::unknown;
  // The room's SourceDTO_Rooms; the room outlives the request.
  const SourceMap<RoomSource>* sourceDTO = nullptr;
  std::string apiInstanceUrl;
};

class GetPreviewUseCaseInterface {
 public:
  virtual ~GetPreviewUseCaseInterface() = default;
  virtual base::async::Task<std::optional<std::string>> execute(GetPreviewParams params) = 0;
};

}  // namespace ulvi
