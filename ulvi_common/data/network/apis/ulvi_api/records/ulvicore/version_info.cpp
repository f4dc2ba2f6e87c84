#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(VersionInfo, {"Version", &VersionInfo::version}, {"BuildNumber", &VersionInfo::buildNumber},
                 {"Branch", &VersionInfo::branch}, {"Tag", &VersionInfo::tag},
                 {"PublishedAt", &VersionInfo::publishedAt}, {"Platform", &VersionInfo::platform})

ULVI_WIRE_FIELDS(IImageReponse)

ULVI_WIRE_REGISTER(ULVIResponseVersionInfo)
ULVI_WIRE_REGISTER(ULVIResponseIImageReponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::VersionInfo>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::IImageReponse>>;
