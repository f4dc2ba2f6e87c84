#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_account_operations.h"

#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::services {}  // namespace ulvi::services
