#pragma once

// The user entry of the short-poll request; the program always sends {"version":0}. Sent only.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct UserVersion {
  std::int64_t version = 0;
  ULVI_WIRE_RECORD(UserVersion)
};

}  // namespace ulvicore
