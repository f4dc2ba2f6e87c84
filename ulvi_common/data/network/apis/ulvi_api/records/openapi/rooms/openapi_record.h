#pragma once

// What every open API record header needs: the wire framework and its value types in namespace openapi.
// The open API's records are types of their own, never equal to their core-server namesakes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/data/network/wire/envelope.h"
#include "ulvi_common/data/network/wire/wire_record.h"

namespace openapi {

using ulvi::wire::DateTime;
using ulvi::wire::Envelope;
using ulvi::wire::JsonObject;
using ulvi::wire::JsonValue;
using ulvi::wire::SharedList;
using ulvi::wire::SharedRecord;

}  // namespace openapi
