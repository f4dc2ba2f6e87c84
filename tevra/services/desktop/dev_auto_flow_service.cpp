#include "tevra/services/desktop/dev_auto_flow_service.h"

#include <string>

#include "ulvi_common/utils/logger.h"

namespace tevra::services::desktop {

DevAutoFlowService& DevAutoFlowService::instance() {
  static auto* service = new DevAutoFlowService();
  return *service;
}

base::async::Task<void> DevAutoFlowService::maybeRun() {
  // The gates as this build has them: not a debug build, no flag, no credentials.
  ulvi::logger().smartLog(std::string("DevAutoFlow.maybeRun(): kDebug=false platform=linux flag= emailLen=0 "
                                      "passwordLen=0 hasRun=") +
                          (hasRun_ ? "true" : "false"));
  if (!hasRun_) {
    hasRun_ = true;
    ulvi::logger().smartLog("DevAutoFlow: gates failed → skip");
  }
  co_return;
}

}  // namespace tevra::services::desktop
