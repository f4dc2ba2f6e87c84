#pragma once

// Params and results of the password-reset link check and of setting the new password.

#include <optional>
#include <string>

namespace ulvi::usecase {

struct CheckResetPasswordParams {
  std::string token;
  // The link's "i" value: "o" open API, "u" logistic instance, "e" broker instance.
  std::string instance;
};

struct ResetPasswordInfo {
  std::string email;
  // "ulvicore" or "openapi": where the token was found.
  std::string apiType;
  friend bool operator==(const ResetPasswordInfo&, const ResetPasswordInfo&) = default;
};

struct CheckResetPasswordResult {
  bool success = false;
  std::optional<std::string> error;
  std::optional<ResetPasswordInfo> info;
  friend bool operator==(const CheckResetPasswordResult&, const CheckResetPasswordResult&) = default;
};

// What the reset landing page keeps of the link check.
struct ResetPasswordValidationResult {
  bool isValid = false;
  std::optional<std::string> errorMessage;
  std::optional<ResetPasswordInfo> info;

  // Valid with the info on success, else not valid with the check's error.
  static ResetPasswordValidationResult fromCheck(const CheckResetPasswordResult& check);
  // A link without a token or an instance, with the page's own text.
  static ResetPasswordValidationResult invalid(std::string errorMessage);
  friend bool operator==(const ResetPasswordValidationResult&, const ResetPasswordValidationResult&) = default;
};

struct ResetPasswordExecParams {
  std::string token;
  std::string password;
  // The apiType of the check's info, when the page has it.
  std::optional<std::string> apiType;
};

struct ResetPasswordExecResult {
  bool success = false;
  // A translation key.
  std::optional<std::string> error;
  friend bool operator==(const ResetPasswordExecResult&, const ResetPasswordExecResult&) = default;
};

}  // namespace ulvi::usecase
