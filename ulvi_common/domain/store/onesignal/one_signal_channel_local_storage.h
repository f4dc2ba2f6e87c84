#pragma once

// The local push channel (a notification channel that exists only on this machine) in secure storage.

#include <memory>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class KeyValueSecretStore;
class ObservableNotificationChannel;

class OneSignalChannelLocalStorage {
 public:
  static constexpr const char* kEnabledKey = "onesignal_channel_enabled";
  static constexpr const char* kLabelKey = "onesignal_channel_label";
  static constexpr const char* kLabel = "Push Notification";
  static constexpr const char* kChannelId = "onesignal_mobile_local";

  explicit OneSignalChannelLocalStorage(std::shared_ptr<KeyValueSecretStore> storage);

  // Writes "true" or "false", then the label; a failed write reaches the caller after it is logged.
  base::async::Task<void> saveLocalChannel(bool enabled);
  // The channel's source is "local" and its id, or failing that its oid, is "onesignal_mobile_local".
  static bool isOneSignalChannel(const ObservableNotificationChannel& channel);

 private:
  std::shared_ptr<KeyValueSecretStore> storage_;
};

}  // namespace ulvi
