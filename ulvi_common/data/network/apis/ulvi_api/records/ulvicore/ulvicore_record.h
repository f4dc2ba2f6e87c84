#pragma once

// What every core-server record header needs: the wire framework and its value types in namespace ulvicore.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/data/network/wire/envelope.h"
#include "ulvi_common/data/network/wire/wire_record.h"

namespace ulvicore {

using ulvi::wire::DateTime;
using ulvi::wire::Envelope;
using ulvi::wire::JsonObject;
using ulvi::wire::JsonValue;
using ulvi::wire::SharedRecord;

}  // namespace ulvicore
