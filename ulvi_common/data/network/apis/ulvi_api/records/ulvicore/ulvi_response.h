#pragma once

// The core server's envelopes whose payload is a plain boolean or text.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

using ULVIResponseBoolean = Envelope<std::optional<bool>>;
using ULVIResponseString = Envelope<std::optional<std::string>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in ulvi_response.cpp.
extern template struct ulvi::wire::Envelope<std::optional<bool>>;
extern template struct ulvi::wire::Envelope<std::optional<std::string>>;
