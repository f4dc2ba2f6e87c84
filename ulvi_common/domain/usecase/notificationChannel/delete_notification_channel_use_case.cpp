/*
 * Sends the deletion to the server kind named in the params, turns the answer into a result and
 * drops the channel from the in-memory list. The request stage leaves only a status and a body
 * text behind, so both server kinds share one handling of refusals. The list is touched only after
 * the server accepted the deletion or answered 404. The store-facing wrapper runs the same path
 * and keeps just the success flag.
 */
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case.h"

#include <exception>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

base::async::Task<NotificationChannelDeleteResult> DeleteNotificationChannelUseCase::execute(
    DeleteNotificationChannelParams params) {
  auto& log = Logger::instance();
  auto popups = accountPopups();
  // An empty id ends here, before the services are resolved and before a request is sent.
  if (params.notificationId.empty()) {
    popups->showApiError(5001);
    co_return NotificationChannelDeleteResult::failure("Notification channel ID is required");
  }
  const NotificationChannelServices services = resolvedServices(services_);
  // Declared outside the try block because the status check and the result below still need them.
  int status = 0;
  std::string text;
  try {
    const AccountServers servers = serversFrom(services.servers);
    log.user("DeleteNotificationChannelUseCase: deleting channel " + params.notificationId + " on " +
             std::string(apiTypeName(params.apiType)));
    if (params.apiType == ApiType::ulvicore) {
      if (!servers.broker) {
        popups->showGenericError("server");
        throw UseCaseException("Ulvicore API not available");
      }
      auto answer = co_await servers.broker->notificationchannelNotificationChannelIdDelete(params.notificationId);
      status = answer.statusCode();
      text = answer.bodyString;
    } else if (params.apiType == ApiType::openAPI) {
      if (!servers.openapi) {
        popups->showGenericError("server");
        throw UseCaseException("OpenAPI not available");
      }
      auto answer = co_await servers.openapi->userUserOidDelete(params.notificationId);
      status = answer.statusCode();
      text = answer.bodyString;
    } else {
      popups->showApiError(10001);
      throw UseCaseException("Unknown API type: " + std::string(toString(params.apiType)));
    }
  } catch (...) {
    // A catch-all has no exception object to read, so the text comes from the current exception.
    // Returning here leaves the list unchanged.
    const std::string error = ErrorHandlingMixin::exceptionText(std::current_exception());
    popups->showGenericError("server");
    log.userError("Error deleting notification channel", error);
    co_return NotificationChannelDeleteResult::failure("Error deleting notification channel: " + error);
  }
  const std::optional<base::json::Json> body = answerBodyJson(text);
  // A channel the server no longer holds is gone, as asked: removed here too, like a deleted one.
  const bool alreadyGone = status == 404;
  if (alreadyGone)
    log.user("DeleteNotificationChannelUseCase: channel " + params.notificationId + " not on the server");
  // With status 404 this is skipped and the result is a success; with 500 the list stays as it is
  // and the message reads "API returned status 500".
  if (!alreadyGone && !ErrorHandlingMixin::isSuccessStatus(status)) {
    // An error code found in the body picks a specific popup; without one the generic server popup
    // is shown.
    if (auto code = ErrorHandlingMixin::extractErrorCode(std::string_view(text)))
      popups->showApiError(*code);
    else
      popups->showGenericError("server");
    log.user("DeleteNotificationChannelUseCase: API returned status " + std::to_string(status));
    co_return NotificationChannelDeleteResult::failure("API returned status " + std::to_string(status), body);
  }
  try {
    // A null list skips the removal, and the result is still a success.
    if (ChannelList* list = services.channels()) {
      base::rx::action("DeleteNotificationChannelUseCase.removeFromStore", [&] {
        // Null entries are kept, since the check stops before the id is read. An id that matches
        // no entry removes nothing and is no error.
        list->removeWhere([&](const auto& c) { return c && c->computedId() == params.notificationId; });
      });
    }
  } catch (const std::exception& e) {
    // Only logged, because the channel is already gone on the server and the result must still say
    // so.
    log.userError("DeleteNotificationChannelUseCase: error removing the channel from the store", e.what());
  }
  log.user("DeleteNotificationChannelUseCase: channel " + params.notificationId + " deleted");
  co_return NotificationChannelDeleteResult::succeeded(body);
}

base::async::Task<bool> StoreChannelDeletion::execute(DeleteNotificationChannelParams params) {
  // The message and body are dropped here; a 404 also arrives as true.
  const NotificationChannelDeleteResult result = co_await useCase_->execute(std::move(params));
  co_return result.success;
}

}  // namespace ulvi::usecase
