#pragma once

// The roomset model with its records' full definitions, for the files that read or write a care unit's records
// (`SourceDTO_Roomset()`, `getBest()`); the model's header only names them.

#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
