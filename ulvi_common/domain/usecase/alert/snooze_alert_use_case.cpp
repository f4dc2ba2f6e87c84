#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/alert_request.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

base::async::Task<bool> SnoozeAlertUseCase::execute(TakeInChargeAlertUseCaseParams params) {
  if (params.roomApiInstanceType != ApiType::ulvicore) {
    Logger::instance().alert("SnoozeAlertUseCase: skipped, not an ULVICore organization");
    co_return false;
  }
  if (!alert::roomTargetUsable(params, "SnoozeAlertUseCase")) co_return false;
  std::exception_ptr failure;
  try {
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.roomApiInstanceUrl);
    auto answer = co_await client->roomRoomOidSnoozeAlertPost(params.roomOid);
    co_return alert::acceptedOrReported(answer.statusCode(), answer.error.value_or(answer.bodyString));
  } catch (...) {
    failure = std::current_exception();
  }
  alert::reportAlertException("Error snoozing alert", failure);
  co_return false;
}

}  // namespace ulvi::usecase
