#include "ulvi_common/utils/ulvicore_proxy_fallback_service.h"

#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

base::async::Task<void> UlvicoreProxyFallbackService::checkAndApplyFallback() {
  smartPrint("🔌 Ulvicore proxy fallback is disabled");
  co_return;
}

}  // namespace ulvi
