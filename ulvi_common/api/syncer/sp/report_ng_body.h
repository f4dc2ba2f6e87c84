#pragma once

// The decoding of a raw alert report answer (the core server's "/report/ng_alerts" and the open API's
// "/report/ng"), run on a background worker by the alert fetch engines: pure, no logger, no store.

#include <optional>
#include <string_view>

#include "base/json/json_fwd.h"

namespace ulvi::sp {

// The answer text as JSON when it is an object; none for anything else and for text that is not JSON.
std::optional<base::json::Json> parseReportNgBody(std::string_view text);

}  // namespace ulvi::sp
