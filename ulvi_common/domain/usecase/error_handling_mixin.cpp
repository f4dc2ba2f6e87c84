#include "ulvi_common/domain/usecase/error_handling_mixin.h"

#include <cmath>
#include <limits>

#include "base/json/json.h"
#include "ulvi_common/services/error_display_service.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

std::optional<std::int64_t> integerCode(const Json& object) {
  const auto it = object.find("code");
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> numericCode(const Json& object) {
  if (auto exact = integerCode(object)) return exact;
  const auto it = object.find("code");
  if (it == object.end() || !it->is_number_float()) return std::nullopt;
  const double value = it->get<double>();
  // Beyond the 64-bit range (or not a number) there is no integer to give.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

template <class Read>
std::optional<std::int64_t> fromText(std::string_view text, Read read) {
  if (text.empty()) return std::nullopt;
  const auto parsed = base::json::tryParseJsonLenient(std::string(text));
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return read(*parsed);
}

template <class Read>
std::optional<std::int64_t> fromBody(const Json& body, Read read) {
  if (body.is_object()) return read(body);
  if (body.is_string()) return fromText(body.get_ref<const std::string&>(), read);
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ErrorHandlingMixin::extractErrorCode(const Json& body) {
  try {
    return fromBody(body, integerCode);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> ErrorHandlingMixin::extractErrorCode(std::string_view bodyText) {
  try {
    return fromText(bodyText, integerCode);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> ErrorHandlingMixin::extractNumericErrorCode(const Json& body) {
  try {
    return fromBody(body, numericCode);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> ErrorHandlingMixin::extractNumericErrorCode(std::string_view bodyText) {
  try {
    return fromText(bodyText, numericCode);
  } catch (...) {
    return std::nullopt;
  }
}

void ErrorHandlingMixin::showApiError(std::int64_t code) { ErrorDisplayServiceAdapter().showApiError(code); }

void ErrorHandlingMixin::showGenericError(std::string_view kind) { ErrorDisplayService::showGenericErrorStatic(kind); }

std::string ErrorHandlingMixin::reportFailedAnswer(int status, std::string_view bodyText) {
  if (const auto code = extractErrorCode(bodyText)) {
    showApiError(*code);
  } else {
    showGenericError(ErrorDisplayService::kindOfStatus(status));
  }
  return "API returned status " + std::to_string(status);
}

void ErrorHandlingMixin::showFailure(const std::exception_ptr& failure) {
  showGenericError(ErrorDisplayService::kindOfFailure(failure));
}

std::string ErrorHandlingMixin::exceptionText(const std::exception_ptr& error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace ulvi::usecase
