/*
 * Stores the on/off flag and the fixed label of the local push channel through the secure storage
 * handed in, and recognises that channel among others by its source and identifier. The two halves
 * share no state: saving needs the storage, while the check is static and reads the channel alone.
 */
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"

#include <exception>
#include <utility>

#include "base/async/errors.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

OneSignalChannelLocalStorage::OneSignalChannelLocalStorage(std::shared_ptr<KeyValueSecretStore> storage)
    : storage_(std::move(storage)) {}

base::async::Task<void> OneSignalChannelLocalStorage::saveLocalChannel(bool enabled) {
  const std::string value = enabled ? "true" : "false";
  smartPrint("[OneSignalChannelLocalStorage] Saving channel to local storage...");
  smartPrint("[OneSignalChannelLocalStorage]   - Enabled: " + value);
  smartPrint(std::string("[OneSignalChannelLocalStorage]   - Label: ") + kLabel);
  // The exception is kept here so that logging happens after the handler has ended; the caller
  // still receives the original one.
  std::exception_ptr failure;
  try {
    // A null storage is accepted at construction and fails here, on the first save, along the same
    // path as a failed write.
    if (!storage_) throw std::runtime_error("no secure storage");
    // The flag is written first, so if the label write fails the new flag is already stored.
    co_await storage_->write(kEnabledKey, value);
    co_await storage_->write(kLabelKey, kLabel);
    smartPrint("[OneSignalChannelLocalStorage] Channel saved successfully");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    smartPrint("[OneSignalChannelLocalStorage] Error saving channel: " + base::async::describeError(failure));
    smartPrint("[OneSignalChannelLocalStorage] Stack trace: (none)");
    std::rethrow_exception(failure);
  }
}

bool OneSignalChannelLocalStorage::isOneSignalChannel(const ObservableNotificationChannel& channel) {
  const std::string source = channel.apiInstance();
  const auto id = channel.id();
  const auto oid = channel.oid();
  // A present id wins even when it is empty: with id "" and a matching oid the identifier is ""
  // and the answer is false. The oid counts only when the id is absent.
  const std::string identifier = id ? *id : oid.value_or(std::string());
  const bool result = source == "local" && identifier == kChannelId;
  smartPrint("[OneSignalChannelLocalStorage] isOneSignalChannel check:");
  smartPrint("  - apiSource: " + source);
  smartPrint("  - channel.id: " + id.value_or("null"));
  smartPrint("  - channel.oid: " + oid.value_or("null"));
  smartPrint(std::string("  - _channelId: ") + kChannelId);
  smartPrint(std::string("  - isOneSignal: ") + (result ? "true" : "false"));
  return result;
}

}  // namespace ulvi
