#pragma once

// The notification channel store's reset that the session runs at login and logout.

namespace ulvi {

class NotificationChannelStoreSessionInterface {
 public:
  virtual ~NotificationChannelStoreSessionInterface() = default;
  virtual void clearNotifications() = 0;
};

}  // namespace ulvi
