#include "ulvi_common/domain/usecase/user/models/reset_password_models.h"

#include <utility>

namespace ulvi::usecase {

ResetPasswordValidationResult ResetPasswordValidationResult::fromCheck(const CheckResetPasswordResult& check) {
  if (check.success) return ResetPasswordValidationResult{true, std::nullopt, check.info};
  return ResetPasswordValidationResult{false, check.error, std::nullopt};
}

ResetPasswordValidationResult ResetPasswordValidationResult::invalid(std::string errorMessage) {
  return ResetPasswordValidationResult{false, std::move(errorMessage), std::nullopt};
}

}  // namespace ulvi::usecase
