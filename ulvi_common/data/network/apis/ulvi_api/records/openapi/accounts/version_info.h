#pragma once

// The open API's answer to GET /version and the value of its `environment` query parameter. The version
// check reads the raw answer, whose values sit under "data", so the decoded record usually has every member
// absent, which is not a failure. Not the core server's namesake (whose keys are capitalised).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

struct VersionInfo {
  std::optional<std::string> version{};
  std::optional<std::string> buildNumber{};
  std::optional<std::string> branch{};
  std::optional<std::string> tag{};
  std::optional<DateTime> publishedAt{};
  ULVI_WIRE_RECORD(VersionInfo)
};

// Only the environment this program asks about; its wire value goes out as the query parameter.
enum class VersionGetEnvironment { swaggerGeneratedUnknown, staging };
ULVI_WIRE_ENUM(VersionGetEnvironment, versionGetEnvironment)

}  // namespace openapi
