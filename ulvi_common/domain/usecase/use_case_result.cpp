#include "ulvi_common/domain/usecase/use_case_result.h"

#include "base/json/json.h"

namespace ulvi::usecase {

namespace {
template <class T>
std::string orNull(const std::optional<T>& v) {
  if (!v) return "null";
  if constexpr (std::is_same_v<T, std::string>) {
    return *v;
  } else {
    return std::to_string(*v);
  }
}
}  // namespace

std::string resultText(std::string_view name, bool success, const std::optional<std::string>& message,
                       const std::optional<int>& statusCode, const std::optional<std::string>& responseData) {
  return std::string(name) + "(success: " + (success ? "true" : "false") + ", message: " + orNull(message) +
         ", statusCode: " + orNull(statusCode) + ", responseData: " + orNull(responseData) + ")";
}

base::json::Json resultJson(bool success, const std::optional<std::string>& message,
                            const std::optional<int>& statusCode, const std::optional<std::string>& responseData) {
  base::json::Json out = base::json::Json::object();
  out["success"] = success;
  if (message) out["message"] = *message;
  if (statusCode) out["statusCode"] = *statusCode;
  if (responseData) out["responseData"] = *responseData;
  return out;
}

}  // namespace ulvi::usecase
