#pragma once

// The common result record of a use case: `success`, the failure `message`, the HTTP `statusCode` and the
// raw body of a failed request (`responseData`), plus the payload of a success. Built only through
// `success` and `failure`.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/json_fwd.h"

namespace ulvi::usecase {

struct NoPayload {
  friend bool operator==(const NoPayload&, const NoPayload&) = default;
};

template <class Payload = NoPayload>
struct UseCaseResult {
  bool success = false;
  std::optional<std::string> message{};
  std::optional<int> statusCode{};
  std::optional<std::string> responseData{};
  std::optional<Payload> data{};

  static UseCaseResult succeeded(Payload payload = {}, std::optional<int> status = {}) {
    return UseCaseResult{true, std::nullopt, status, std::nullopt, std::move(payload)};
  }
  static UseCaseResult failure(std::string message, std::optional<int> status = {},
                               std::optional<std::string> responseData = {}) {
    return UseCaseResult{false, std::move(message), status, std::move(responseData), std::nullopt};
  }

  friend bool operator==(const UseCaseResult&, const UseCaseResult&) = default;
};

// The text form "<name>(success: .., message: .., statusCode: .., responseData: ..)"; absent values read
// "null".
std::string resultText(std::string_view name, bool success, const std::optional<std::string>& message,
                       const std::optional<int>& statusCode, const std::optional<std::string>& responseData);

// The JSON form: `success` always, the other fields only when present.
base::json::Json resultJson(bool success, const std::optional<std::string>& message,
                            const std::optional<int>& statusCode, const std::optional<std::string>& responseData);

}  // namespace ulvi::usecase
