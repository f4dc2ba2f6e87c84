#pragma once

// The room model with its records' full definitions, for the files that read or write a room's records
// (`SourceDTO_Rooms()`, `getBest()`); the model's header only names them.

#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
