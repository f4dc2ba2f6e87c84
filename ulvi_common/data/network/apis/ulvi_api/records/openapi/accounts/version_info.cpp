#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(VersionInfo, {"version", &VersionInfo::version}, {"buildNumber", &VersionInfo::buildNumber},
                 {"branch", &VersionInfo::branch}, {"tag", &VersionInfo::tag},
                 {"publishedAt", &VersionInfo::publishedAt})

ULVI_WIRE_ENUM_MEMBERS(VersionGetEnvironment, versionGetEnvironment, {"staging", "staging"})

}  // namespace openapi
