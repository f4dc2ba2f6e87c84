#pragma once

#include "ulvi_common/data/network/wire/factory_map.h"

namespace ulvi::rest {

// The one process-wide map from record type to its JSON reader, shared by the decoders of all three
// services. Created empty at first use; operations add their answer type before sending (put-if-absent:
// the first reader stays); nothing is ever removed. Core and open API namesakes are distinct C++ types, so
// they have distinct entries. Loop thread only.
ulvi::wire::FactoryMap& generatedMapping();

}  // namespace ulvi::rest
