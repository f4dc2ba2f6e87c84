#include "ulvi_common/services/version/version_check_result.h"

namespace ulvi {

std::string VersionCheckResult::toString() const {
  return std::string("VersionCheckResult(hasUpdate: ") + (hasUpdate ? "true" : "false") +
         ", currentVersion: " + currentVersion +
         ", latestVersion: " + (latestVersion ? latestVersion->toString() : "null") +
         ", error: " + error.value_or("null") + ")";
}

}  // namespace ulvi
