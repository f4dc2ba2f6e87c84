#pragma once

// The sensor preview use case: the preview image of the room's sensor as text, absent when there is none.
// Registered in the service locator under this type. A 403 answer fails the task with
// PreviewAccessDeniedException; every other failure gives none.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"  // RoomSource, SourceMap

namespace ulvi {

struct GetPreviewParams {
  std::string roomOid;
  ApiType apiType = ApiType::unknown;
  // The room's SourceDTO_Rooms, held weakly through the room's own ownership: nothing is read of a room
  // dropped during the request.
  std::weak_ptr<const SourceMap<RoomSource>> sourceDTO{};
  std::string apiInstanceUrl;
};

// The server refused the preview (403); the sensor screen stops polling on it. The one failure of the
// preview that reaches the caller.
class PreviewAccessDeniedException : public std::runtime_error {
 public:
  explicit PreviewAccessDeniedException(std::optional<std::int64_t> errorCode, int statusCode = 403)
      : std::runtime_error(text(statusCode, errorCode)), statusCode(statusCode), errorCode(errorCode) {}

  int statusCode;
  std::optional<std::int64_t> errorCode;

 private:
  static std::string text(int status, const std::optional<std::int64_t>& code) {
    return "PreviewAccessDeniedException: statusCode=" + std::to_string(status) +
           ", errorCode=" + (code ? std::to_string(*code) : std::string("null"));
  }
};

class GetPreviewUseCaseInterface {
 public:
  virtual ~GetPreviewUseCaseInterface() = default;
  virtual base::async::Task<std::optional<std::string>> execute(GetPreviewParams params) = 0;
};

}  // namespace ulvi
