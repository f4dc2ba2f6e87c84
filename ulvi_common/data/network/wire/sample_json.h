#pragma once

// A JSON object for a record type with every member present, each with a value of its kind in the form the
// writer gives back unchanged (so toJson(fromJson(sample)) is the sample, key for key). `variant` varies
// the values. For the catalog round-trip test, fuzzer seeds and the decode benchmark.
#include <cstdint>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

// Nested records go `depth` levels deep; below that optional ones are left out and lists are empty.
base::json::Json sampleJson(const Schema& schema, std::uint64_t variant = 0, int depth = 4);

}  // namespace ulvi::wire
