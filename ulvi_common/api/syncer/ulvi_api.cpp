/*
 * Turns a server kind into fixed text; a value outside the three enumerators gets the UlviCore
 * text.
 */
#include "ulvi_common/api/syncer/ulvi_api.h"

namespace ulvi::syncer {

std::string_view toString(ULVIAPIType type) {
  switch (type) {
    case ULVIAPIType::OpenAPI:
      return "ULVIAPIType.OpenAPI";
    case ULVIAPIType::UlviCore:
      return "ULVIAPIType.UlviCore";
    case ULVIAPIType::Broker:
      return "ULVIAPIType.Broker";
  }
  return "ULVIAPIType.UlviCore";
}

}  // namespace ulvi::syncer
