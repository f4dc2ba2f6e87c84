#pragma once

// What the channel deletion needs: which server generation holds the channel and its identifier there.

#include <string>

#include "ulvi_common/constants/api_type.h"

namespace ulvi {

struct DeleteNotificationChannelParams {
  ApiType apiType = ApiType::openAPI;
  std::string notificationId;
  friend bool operator==(const DeleteNotificationChannelParams&, const DeleteNotificationChannelParams&) = default;
};

}  // namespace ulvi
