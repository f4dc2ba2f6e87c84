#include "ulvi_common/domain/usecase/alert/alert_request.h"

#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase::alert {

bool roomTargetUsable(const TakeInChargeAlertUseCaseParams& params, std::string_view useCaseName) {
  if (ErrorHandlingMixin::usableRoomOid(params.roomOid) && !params.roomApiInstanceUrl.empty()) return true;
  Logger::instance().alertError(std::string(useCaseName) + ": refused, no room identifier or server URL",
                                "roomOid: \"" + params.roomOid + "\", url: \"" + params.roomApiInstanceUrl + "\"");
  ErrorHandlingMixin::showGenericError("server");
  return false;
}

bool acceptedOrReported(int status, std::string_view failedBodyText) {
  if (ErrorHandlingMixin::isSuccessStatus(status)) return true;
  ErrorHandlingMixin::reportFailedAnswer(status, failedBodyText);
  return false;
}

void reportAlertException(std::string_view logText, const std::exception_ptr& error) {
  Logger::instance().alertError(logText, LogError(ErrorHandlingMixin::exceptionText(error)));
  ErrorHandlingMixin::showGenericError("server");
}

}  // namespace ulvi::usecase::alert
