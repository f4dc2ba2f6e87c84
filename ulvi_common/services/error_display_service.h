#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"

namespace ulvi {

class PopupStore;
struct RequestFailure;

// The application-wide presenter of server and network errors: it turns a server error code or a
// generic error kind into a translation key and posts that key (untranslated) as an error message to
// a popup store of its own, taken from the service locator on first use and kept for the process.
class ErrorDisplayService {
 public:
  ErrorDisplayService() = delete;

  // The integer `code` of a server error body, or one a caller makes up; exact match, else
  // "common.error.unknown".
  static void showApiErrorStatic(int code);
  // "network", "timeout", "signed_out", "unreadable" or "server" (case-sensitive); anything else gives
  // "common.error.unknown".
  static void showGenericErrorStatic(std::string_view kind);
  // The cause's sentence of a failed change (RequestFailure::message without an outcome), as a text.
  static void showRequestFailureStatic(const RequestFailure& failure);

  // The keys the two operations post.
  static std::string_view keyForApiError(int code);
  static std::string_view keyForGenericError(std::string_view kind);

  // The kind of a failed request, so that the message says what happened rather than "a server error" for all:
  // no answer ("network", "timeout"), an answer that did not read ("unreadable": the server may have done what was
  // asked), anything else "server".
  static std::string_view kindOfFailure(const std::exception_ptr& failure);
  // The kind of a failed answer's status: 401 is "signed_out", anything else "server".
  static std::string_view kindOfStatus(int status);

  // The error display's own popup store (fetched from the service locator when not yet held).
  static std::shared_ptr<PopupStore> popupStore();
  // Forgets the held store (tests, which install their own locator).
  static void resetForTesting();
};

// The session layer's view of the error display, for the service locator; forwards to the statics.
class ErrorDisplayServiceAdapter final : public ErrorDisplayServiceInterface {
 public:
  void showGenericError(const std::string& kind) override;
  // A code outside the integer range is unknown.
  void showApiError(std::int64_t code) override;
};

}  // namespace ulvi
