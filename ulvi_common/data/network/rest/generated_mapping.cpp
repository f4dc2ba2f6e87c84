#include "ulvi_common/data/network/rest/generated_mapping.h"

namespace ulvi::rest {

ulvi::wire::FactoryMap& generatedMapping() {
  // Never destroyed: decoders of every service refer to it until the process ends.
  static ulvi::wire::FactoryMap* const map = new ulvi::wire::FactoryMap();
  return *map;
}

}  // namespace ulvi::rest
