#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"

#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/alert_request.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"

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

}  // namespace ulvi::usecase
