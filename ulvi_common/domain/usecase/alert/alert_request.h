#pragma once

// The steps the three alert-handling use cases share around their one request.

#include <exception>
#include <string>
#include <string_view>

#include "ulvi_common/domain/usecase/alert/models/take_in_charge_alert_use_case_params.h"

namespace ulvi::usecase::alert {

// Whether the params can name a room on a server. An empty (or placeholder) room identifier would send a
// request for another path, an empty URL has no client: false with the generic popup and an ALERT line.
bool roomTargetUsable(const TakeInChargeAlertUseCaseParams& params, std::string_view useCaseName);

// True for a 2xx answer; otherwise the error popup of the body's code (else the generic one) and false.
bool acceptedOrReported(int status, std::string_view failedBodyText);

// An exception of the request: the log line in ALERT with `logText`, the generic popup.
void reportAlertException(std::string_view logText, const std::exception_ptr& error);

}  // namespace ulvi::usecase::alert
