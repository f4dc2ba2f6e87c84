#pragma once

// Params and results of the notification channel use cases: creation, update, deletion and test.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/delete_notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_update_data.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableNotificationChannel;
}

namespace ulvi::usecase {

// "openAPI", "ulvicore" or "unknown".
std::string_view apiTypeName(ApiType type);

struct CreateNotificationChannelParams {
  // The new channel; its record under the organization's server URL holds the form values.
  std::shared_ptr<ObservableNotificationChannel> notification;
  // "" when the organization has none.
  std::string currentOrgApiInstanceUrl;
  std::string currentOrgLabel;
  // "ulvicore", "openapi"; the dialog sends "broker" for that kind and "" without an organization.
  std::string currentOrgApiInstanceType;

  // The channel by identity.
  friend bool operator==(const CreateNotificationChannelParams&, const CreateNotificationChannelParams&) = default;
  std::size_t hash() const;
  std::string toString() const;
};

struct UpdateNotificationChannelParams {
  ApiType apiType = ApiType::ulvicore;
  NotificationChannelUpdateData channelData;
  // The organization's server base URL: the key of the channel record to update.
  std::string apiInstanceUrl;

  friend bool operator==(const UpdateNotificationChannelParams&, const UpdateNotificationChannelParams&) = default;
  std::size_t hash() const;
  std::string toString() const;
  base::json::Json toJson() const;
};

base::json::Json toJson(const DeleteNotificationChannelParams& params);
std::string toString(const DeleteNotificationChannelParams& params);

// The three results share one shape; `Tag` names the record and holds its success message.
template <class Tag>
struct NotificationChannelResult {
  bool success = false;
  std::string message;
  std::optional<base::json::Json> responseData;
  // Why a request failed, where the use case tells it.
  std::optional<RequestFailure> why{};

  static NotificationChannelResult succeeded(std::optional<base::json::Json> data = std::nullopt) {
    return {true, std::string(Tag::kSuccessMessage), std::move(data), std::nullopt};
  }
  static NotificationChannelResult failure(std::string message,
                                           std::optional<base::json::Json> responseData = std::nullopt) {
    return {false, std::move(message), std::move(responseData), std::nullopt};
  }

  friend bool operator==(const NotificationChannelResult& a, const NotificationChannelResult& b) {
    if (a.success != b.success || a.message != b.message || a.responseData.has_value() != b.responseData.has_value())
      return false;
    return !a.responseData || base::json::jsonEquals(*a.responseData, *b.responseData);
  }
  base::json::Json toJson() const {
    base::json::Json j = {{"success", success}, {"message", message}};
    if (responseData) j["responseData"] = *responseData;
    return j;
  }
  std::string toString() const {
    return std::string(Tag::kName) + "(success: " + (success ? "true" : "false") + ", message: " + message +
           ", responseData: " + (responseData ? responseData->dump() : std::string("null")) + ")";
  }
};

struct UpdateResultTag {
  static constexpr std::string_view kName = "NotificationChannelUpdateResult";
  static constexpr std::string_view kSuccessMessage = "Notification channel updated successfully";
};
struct DeleteResultTag {
  static constexpr std::string_view kName = "NotificationChannelDeleteResult";
  static constexpr std::string_view kSuccessMessage = "Notification channel deleted successfully";
};
struct TestResultTag {
  static constexpr std::string_view kName = "NotificationChannelTestResult";
  static constexpr std::string_view kSuccessMessage = "Notification channel test successful";
};

using NotificationChannelUpdateResult = NotificationChannelResult<UpdateResultTag>;
using NotificationChannelDeleteResult = NotificationChannelResult<DeleteResultTag>;
using NotificationChannelTestResult = NotificationChannelResult<TestResultTag>;

}  // namespace ulvi::usecase
