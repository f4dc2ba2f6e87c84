#pragma once

// What every use case shares on its failure paths: reading the server's error code from a failed answer's
// body, the popups of the error display, the status test and the lookup of a server client by base URL.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/json/json_fwd.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::usecase {

// A use case's own exception; its text is "Exception: " followed by the message.
class UseCaseException : public std::runtime_error {
 public:
  explicit UseCaseException(const std::string& message) : std::runtime_error("Exception: " + message) {}
};

class ErrorHandlingMixin {
 public:
  // The integer "code" of a failed answer's body: a JSON object's "code" when it is an integer; a JSON text
  // (a string value) is parsed first. Anything else, or anything that does not read, gives none.
  static std::optional<std::int64_t> extractErrorCode(const base::json::Json& body);
  static std::optional<std::int64_t> extractErrorCode(std::string_view bodyText);
  // The lenient variant of the detection switches: any number is a code (truncated to an integer).
  static std::optional<std::int64_t> extractNumericErrorCode(const base::json::Json& body);
  static std::optional<std::int64_t> extractNumericErrorCode(std::string_view bodyText);

  static bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

  // The error display's popups; a code outside the integer range shows the unknown-error text.
  static void showApiError(std::int64_t code);
  static void showGenericError(std::string_view kind);
  // The popup of a caught failure, by its cause (ErrorDisplayService::kindOfFailure): unreachable, timed out,
  // an answer that did not read ("the change may be saved"), else a server error.
  static void showFailure(const std::exception_ptr& failure);

  // A failed answer: the code's popup when its body holds one, else its status's (401: signed out; else a server
  // error). Gives the
  // failure message "API returned status " + the status.
  static std::string reportFailedAnswer(int status, std::string_view bodyText);

  // The text of a caught exception (never throws).
  static std::string exceptionText(const std::exception_ptr& error);

  // Whether a room identifier can name a room on a server: not empty, not the placeholder "wtf".
  static bool usableRoomOid(std::string_view roomOid) { return !roomOid.empty() && roomOid != "wtf"; }

  // The client of type `Client` registered in the service locator under `baseUrl`; throws when the URL is
  // empty or nothing is registered there.
  template <class Client>
  static std::shared_ptr<Client> clientUnderUrl(const std::string& baseUrl) {
    if (baseUrl.empty()) throw UseCaseException("no server URL");
    return di::ServiceLocator::current().get<Client>(baseUrl);
  }
};

}  // namespace ulvi::usecase
