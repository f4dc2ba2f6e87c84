#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"

namespace ulvicore {

ULVI_WIRE_REGISTER(ULVIResponseBoolean)
ULVI_WIRE_REGISTER(ULVIResponseString)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<bool>>;
template struct ulvi::wire::Envelope<std::optional<std::string>>;
