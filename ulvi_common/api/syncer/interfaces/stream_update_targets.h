#pragma once

// The lists the event streams edit in place: the organization's users and its notification channels. The
// user store and the notification channel store implement these and are registered in the service locator
// under them; the stream handlers look them up at each message.

#include <memory>

#include "base/rx/observable_list.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

namespace ulvi::syncer {

class StreamUserListInterface {
 public:
  virtual ~StreamUserListInterface() = default;
  virtual base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>>& users() = 0;
};

class StreamChannelListInterface {
 public:
  virtual ~StreamChannelListInterface() = default;
  virtual base::rx::ObservableList<std::shared_ptr<ObservableNotificationChannel>>&
  observableNotificationChannels() = 0;
};

}  // namespace ulvi::syncer
