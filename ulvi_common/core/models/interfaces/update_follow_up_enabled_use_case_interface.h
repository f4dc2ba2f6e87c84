#pragma once

// The close follow-up switch use case: sends the switch to the room's server and, on success, rewrites
// `enableFollowUp` of the record under `cacheKey` in `cache`. Answers true on success, false otherwise.
// Registered in the service locator under this type.

#include <memory>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"  // RoomSource, SourceMap

namespace ulvi {

struct UpdateFollowUpEnabledParams {
  std::string roomOid;
  ApiType apiType = ApiType::unknown;
  // The room's SourceDTO_Rooms, held weakly through the room's own ownership: a room dropped during the
  // request is not written to afterwards.
  std::weak_ptr<SourceMap<RoomSource>> cache{};
  std::string cacheKey;  // the best record's source key
  std::string apiInstanceUrl;
  bool enabled = false;
};

class UpdateFollowUpEnabledUseCaseInterface {
 public:
  virtual ~UpdateFollowUpEnabledUseCaseInterface() = default;
  virtual base::async::Task<bool> execute(UpdateFollowUpEnabledParams params) = 0;
};

}  // namespace ulvi
