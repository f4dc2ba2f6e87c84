#include "ulvi_common/services/error_display_service.h"

#include <limits>
#include <string>

#include "base/json/json.h"
#include "base/net/errors.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {

namespace {

// Held for the life of the process; the locator registers PopupStore as a factory, so this
// instance is the error display's alone.
std::shared_ptr<PopupStore>& heldStore() {
  static std::shared_ptr<PopupStore> store;
  return store;
}

void post(std::string_view key) { ErrorDisplayService::popupStore()->showError(std::string(key)); }

}  // namespace

std::string_view ErrorDisplayService::keyForApiError(int code) {
  switch (code) {
    case 1004:
      return trKey("auth.error.bad_credentials");
    case 1009:
      return trKey("auth.error.need_new_password");
    case 1013:
      return trKey("auth.error.jwt_expired");
    case 2001:
      return trKey("room.error.not_found");
    case 2004:
      return trKey("room.error.invalid");
    case 7001:
      return trKey("user.error.username_already_used");
    case 7005:
      return trKey("user.error.not_found");
    default:
      return trKey("common.error.unknown");
  }
}

std::string_view ErrorDisplayService::keyForGenericError(std::string_view kind) {
  if (kind == "network") return trKey("common.error.network");
  if (kind == "timeout") return trKey("common.error.timeout");
  if (kind == "server") return trKey("common.error.server");
  if (kind == "signed_out") return trKey("common.error.signed_out");
  if (kind == "unreadable") return trKey("common.error.answer_unreadable");
  return trKey("common.error.unknown");
}

std::string_view ErrorDisplayService::kindOfFailure(const std::exception_ptr& failure) {
  if (!failure) return "server";
  try {
    std::rethrow_exception(failure);
  } catch (const base::net::HttpTimeoutError&) {
    return "timeout";
  } catch (const base::net::HttpError&) {
    return "network";
  } catch (const wire::ReadError&) {
    return "unreadable";
  } catch (const base::json::JsonError&) {
    return "unreadable";
  } catch (const rest::RestTypeError&) {
    return "unreadable";
  } catch (...) {
    return "server";
  }
}

std::string_view ErrorDisplayService::kindOfStatus(int status) { return status == 401 ? "signed_out" : "server"; }

void ErrorDisplayService::showApiErrorStatic(int code) { post(keyForApiError(code)); }

void ErrorDisplayService::showGenericErrorStatic(std::string_view kind) { post(keyForGenericError(kind)); }

void ErrorDisplayService::showRequestFailureStatic(const RequestFailure& failure) {
  popupStore()->showErrorText(failure.message({}));
}

std::shared_ptr<PopupStore> ErrorDisplayService::popupStore() {
  auto& store = heldStore();
  if (store) return store;
  try {
    store = di::ServiceLocator::current().get<PopupStore>();
  } catch (const di::ServiceLocatorError&) {
    // Called on failure paths: a missing registration must not turn one error into a crash.
    store = std::make_shared<PopupStore>();
  }
  return store;
}

void ErrorDisplayService::resetForTesting() { heldStore().reset(); }

void ErrorDisplayServiceAdapter::showGenericError(const std::string& kind) {
  ErrorDisplayService::showGenericErrorStatic(kind);
}

void ErrorDisplayServiceAdapter::showApiError(std::int64_t code) {
  const bool fits = code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max();
  // Any value outside int maps to no known code.
  ErrorDisplayService::showApiErrorStatic(fits ? static_cast<int>(code) : 0);
}

}  // namespace ulvi
