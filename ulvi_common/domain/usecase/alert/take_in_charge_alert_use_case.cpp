#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"

#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/alert_request.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

base::async::Task<bool> TakeInChargeAlertUseCase::execute(TakeInChargeAlertUseCaseParams params) {
  if (!alert::roomTargetUsable(params, "TakeInChargeAlertUseCase")) co_return false;
  std::exception_ptr failure;
  try {
    if (params.roomApiInstanceType == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.roomApiInstanceUrl);
      ulvicore::PostTakeChargeRequest body;
      // Read for its status alone: the payload of an accepted take-in-charge never turns it into a failure.
      auto answer = co_await client->roomRoomOidTakeInChargePostStatus(params.roomOid, std::move(body));
      co_return alert::acceptedOrReported(answer.statusCode(), answer.error.value_or(answer.bodyString));
    }
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(params.roomApiInstanceUrl);
    auto answer = co_await client->roomRoomOidTakeInChargePost(params.roomOid);
    co_return alert::acceptedOrReported(answer.statusCode(), answer.error.value_or(answer.bodyString));
  } catch (...) {
    failure = std::current_exception();
  }
  alert::reportAlertException("Error handling alert", failure);
  co_return false;
}

base::async::Task<ChangeOutcome> TakeInChargeAlertUseCase::attempt(TakeInChargeAlertUseCaseParams params) {
  if (!ErrorHandlingMixin::usableRoomOid(params.roomOid) || params.roomApiInstanceUrl.empty()) co_return false;
  std::exception_ptr failure;
  try {
    int status = 0;
    std::string text;
    if (params.roomApiInstanceType == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.roomApiInstanceUrl);
      ulvicore::PostTakeChargeRequest body;
      auto answer = co_await client->roomRoomOidTakeInChargePostStatus(params.roomOid, std::move(body));
      status = answer.statusCode();
      text = answer.error.value_or(answer.bodyString);
    } else {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(params.roomApiInstanceUrl);
      auto answer = co_await client->roomRoomOidTakeInChargePost(params.roomOid);
      status = answer.statusCode();
      text = answer.error.value_or(answer.bodyString);
    }
    if (ErrorHandlingMixin::isSuccessStatus(status)) co_return true;
    co_return RequestFailure::ofAnswer(status, text);
  } catch (...) {
    failure = std::current_exception();
  }
  Logger::instance().alertError("Error handling alert", LogError(ErrorHandlingMixin::exceptionText(failure)));
  co_return RequestFailure::of(failure);
}

}  // namespace ulvi::usecase
