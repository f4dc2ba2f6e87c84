#include "ulvi_common/domain/usecase/user/models/user_models.h"

namespace ulvi::usecase {

base::json::Json UserOperationResult::toJson() const {
  base::json::Json json = base::json::Json::object();
  json["success"] = success;
  json["message"] = message;
  if (statusCode) json["statusCode"] = *statusCode;
  return json;
}

}  // namespace ulvi::usecase
