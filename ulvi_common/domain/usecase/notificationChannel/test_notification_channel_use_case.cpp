/*
 * Posts a draft channel configuration to the broker's test endpoint and turns each outcome into a
 * result object. The organization check comes first, then the broker lookup, then the request, so
 * nothing is sent until both have passed. The success or failure of the test is read from the HTTP
 * status, while the decoded body supplies the error code and the data handed back. Failures are
 * also shown through the account popups.
 */
#include "ulvi_common/domain/usecase/notificationChannel/test_notification_channel_use_case.h"

#include <exception>

#include "base/async/cancellation.h"
#include "base/net/http_client.h"
#include "base/net/url.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {
constexpr std::string_view kPrefix = "[TEST_NOTIF] ";

// False without a current organization, so callers need no separate check for one.
bool coreOrganization(const NotificationChannelServices& services) {
  auto org = currentOrganizationOf(services);
  return org && base::rx::untracked([&] { return org->apiInstanceType(); }) == ApiType::ulvicore;
}
}  // namespace

bool TestNotificationChannelUseCase::isTestAvailable() const {
  try {
    return coreOrganization(resolvedServices(services_));
  } catch (const std::exception&) {
    // Services that cannot be resolved count as "not available": the question gets a plain no
    // instead of an exception.
    return false;
  }
}

// The arguments are taken by value because the coroutine's frame must own them while it is
// suspended; references could dangle once the caller moves on.
base::async::Task<NotificationChannelTestResult> TestNotificationChannelUseCase::executeDraft(
    base::json::Json testRequest, std::int64_t alertType, std::string roomOid) {
  auto& log = Logger::instance();
  const std::string prefix(kPrefix);
  // Obtained before the try block because the catch block needs it too.
  auto popups = accountPopups();
  try {
    const NotificationChannelServices services = resolvedServices(services_);
    if (!coreOrganization(services)) {
      popups->showApiError(10001);
      log.debug(prefix + "Test unavailable: the organization is not served by the core server");
      co_return NotificationChannelTestResult::failure("Test functionality is not available for the current API type");
    }
    const AccountServers servers = serversFrom(services.servers);
    if (!servers.broker || servers.brokerUrl.empty()) {
      popups->showGenericError("server");
      throw UseCaseException("Ulvicore API not available");
    }
    base::net::HttpRequest request;
    request.method = "POST";
    request.url = base::net::joinUrl(servers.brokerUrl, "/notificationchannel/test") + "?" +
                  base::net::buildQuery({{"roomOid", roomOid}, {"alertType", std::to_string(alertType)}});
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    // A missing or empty token does not stop the test: the request then goes out without an
    // Authorization header.
    if (auto jwt = services.userJwt(servers.brokerUrl); jwt && !jwt->empty()) {
      request.headers.emplace_back("Authorization", "Bearer " + *jwt);
      request.sensitiveHeaders = {"Authorization"};
    }
    request.body = testRequest.dump();
    request.cancel = base::async::CancellationScope::current();
    // The body is logged by its size alone, and before `request` is moved into `send`, after which
    // its fields can no longer be relied on.
    log.debug(prefix + "Sending test for room " + roomOid + ", alert type " + std::to_string(alertType) + " (" +
              std::to_string(request.body.size()) + " bytes)");
    const base::net::HttpResponse answer = co_await services.http()->send(std::move(request));
    const std::string bodyText(answer.body.begin(), answer.body.end());
    // An answer that is not JSON leaves `decoded` empty. That does not turn a success status into
    // a failure; the result just carries no data.
    const std::optional<base::json::Json> decoded = base::json::tryParseJsonLenient(bodyText);
    log.debug(prefix + "Answer status " + std::to_string(answer.status));
    if (ErrorHandlingMixin::isSuccessStatus(answer.status)) co_return NotificationChannelTestResult::succeeded(decoded);
    // An error code found in the answer selects its own popup; without a readable body or a code,
    // the generic server popup is shown.
    if (auto code = decoded ? ErrorHandlingMixin::extractErrorCode(*decoded) : std::nullopt)
      popups->showApiError(*code);
    else
      popups->showGenericError("server");
    // The decoded answer travels with the failure, so the caller can still inspect what the server
    // said.
    co_return NotificationChannelTestResult::failure("API returned status " + std::to_string(answer.status), decoded);
  } catch (...) {
    // `std::current_exception()` has a value only while the exception is being handled, so the
    // text must be taken inside this block.
    const std::string error = ErrorHandlingMixin::exceptionText(std::current_exception());
    popups->showGenericError("server");
    log.debug(prefix + "Test failed: " + error);
    co_return NotificationChannelTestResult::failure("Error testing notification channel: " + error);
  }
}

}  // namespace ulvi::usecase
