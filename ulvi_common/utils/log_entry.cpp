/*
 * Turns a log entry into a JSON object that has the same eight keys whether or not there was an
 * error.
 */
#include "ulvi_common/utils/log_entry.h"

#include "base/json/json.h"

namespace ulvi {

base::json::Json LogEntry::toJson() const {
  base::json::Json j = base::json::Json::object();
  j["timestamp"] = timestamp;
  j["category"] = category;
  j["message"] = message;
  j["callerInfo"] = callerInfo;
  j["isError"] = isError;
  // Both branches are wrapped in Json because the conditional needs one common type.
  j["error"] = error ? base::json::Json(*error) : base::json::Json(nullptr);
  j["stackTrace"] = stackTrace ? base::json::Json(*stackTrace) : base::json::Json(nullptr);
  j["fullMessage"] = fullMessage;
  return j;
}

}  // namespace ulvi
