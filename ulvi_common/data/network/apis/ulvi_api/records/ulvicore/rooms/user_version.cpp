#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/user_version.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(UserVersion, {"version", &UserVersion::version})

}  // namespace ulvicore
