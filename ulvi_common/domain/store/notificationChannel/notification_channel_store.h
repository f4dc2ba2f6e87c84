#pragma once

// NotificationChannelStore: the notification channels of the organizations the signed-in user reaches, and
// the filtered list the notifications screen shows. The user and channel syncer fills it and sets its
// loading state; the core-server event stream and the channel use cases add, patch and remove channels in
// the list directly. The store adds the search, the filter of the current organization and server, the
// refresh request to the syncers, the deletion of a channel and the clearing on organization changes and
// logins.
//
// Cells, computed values and actions are named "_NotificationChannelStore.<member>". Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/domain/store/auth/interfaces/notification_channel_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {
class CurrentOrganizationInterface;
class DeleteNotificationChannelUseCaseInterface;
}  // namespace ulvi
namespace ulvi::syncer {
class KarvoDataSyncer;
class SyncManager;
}  // namespace ulvi::syncer
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

using ChannelPtr = std::shared_ptr<ObservableNotificationChannel>;

// Collaborators, each resolved at its first use. Empty members: the current service locator's (the
// registry's syncer list, the process's alert-sync lock, Scheduler::current() at construction).
struct NotificationChannelStoreServices {
  std::function<std::shared_ptr<CurrentOrganizationInterface>()> fleet;
  std::function<std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>()> syncers;
  std::function<std::shared_ptr<DeleteNotificationChannelUseCaseInterface>()> deleteUseCase;
  syncer::SyncManager* syncLock = nullptr;
  base::async::Scheduler* scheduler = nullptr;
};

class NotificationChannelStore final : public NotificationChannelStoreSwitchInterface,
                                       public NotificationChannelStoreSessionInterface,
                                       public syncer::StreamChannelListInterface {
 public:
  static constexpr base::async::Millis kRefreshRecheck{500};

  explicit NotificationChannelStore(NotificationChannelStoreServices services = {});
  NotificationChannelStore(const NotificationChannelStore&) = delete;
  NotificationChannelStore& operator=(const NotificationChannelStore&) = delete;

  // ---- state ----
  base::rx::ObservableList<ChannelPtr>& observableNotificationChannels() override { return channels_; }
  const base::rx::ObservableList<ChannelPtr>& observableNotificationChannels() const { return channels_; }
  bool isLoading() const { return isLoading_.get(); }
  void setIsLoading(bool value);
  const std::optional<std::string>& error() const { return error_.get(); }
  void setError(std::optional<std::string> value);
  double loadingProgress() const { return loadingProgress_.get(); }
  void setLoadingProgress(double value);
  bool isInitialized() const { return isInitialized_.get(); }
  const std::optional<ChannelNotificationTypes>& formChannelType() const { return formChannelType_.get(); }
  // Default call and SMS settings of a new channel (both of the call settings' type).
  const TwilioCall& subformTwilioCall() const { return subformTwilioCall_; }
  const TwilioCall& subformTwilioSms() const { return subformTwilioSms_; }
  const std::string& searchQuery() const { return searchQuery_.get(); }

  // ---- computed values ----
  // Every channel, by label descending (code-unit order).
  std::vector<ChannelPtr> sortedNotifications() const { return sortedNotifications_.get(); }
  // The current organization's channels on its server that match the search, by lower-cased label.
  std::vector<ChannelPtr> filteredNotifications() const { return filteredNotifications_.get(); }
  std::int64_t totalRoomsSelected() const { return totalRoomsSelected_.get(); }
  std::int64_t totalRoomsetIDSelected() const { return totalRoomsetIDSelected_.get(); }

  // ---- operations ----
  // Each received channel replaces the first held one with the same (present) computed id, else is appended.
  void updateRecentNotificationChannelsFromSP(std::vector<ChannelPtr> incoming);
  // Logout, login, impersonation, kiosk switch: empties the list, its loading flag and error, unless an alert
  // synchronisation of the current organization holds the lock.
  void clearNotifications() override;
  // Organization change: empties the list and resets every state cell and the search, each change by itself.
  void switchContext() override;
  // Asks every enabled user and channel syncer to run, and once more 500 ms later while the list is empty.
  void refresh();
  void setSearchQuery(std::string text);
  // Deletes the channel on its server and then here. A refusal or a failure keeps the channel and answers
  // false; a channel without identifier is only removed here (true).
  base::async::Task<bool> deleteNotificationChannel(ChannelPtr channel);
  // Absent: removes every channel without id; otherwise every channel with that computed id.
  void deleteNotification(std::optional<std::string> id);

  // Diagnostics: every field and computed value, "name: value", channels by label.
  std::string toString() const;

 private:
  base::async::Task<bool> deleteBody(ChannelPtr channel);
  std::vector<std::shared_ptr<syncer::KarvoDataSyncer>> userSyncers();
  void triggerEnabled(const std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>& syncers);
  std::vector<ChannelPtr> computeFiltered() const;

  NotificationChannelStoreServices services_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle recheck_;
  base::rx::ObservableList<ChannelPtr> channels_{"_NotificationChannelStore.observableNotificationChannels"};
  base::rx::Observable<bool> isLoading_{false, "_NotificationChannelStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_NotificationChannelStore.error"};
  base::rx::Observable<double> loadingProgress_{0.0, "_NotificationChannelStore.loadingProgress"};
  base::rx::Observable<bool> isInitialized_{false, "_NotificationChannelStore.isInitialized"};
  base::rx::Observable<std::optional<ChannelNotificationTypes>> formChannelType_{
      std::nullopt, "_NotificationChannelStore.formChannelType"};
  TwilioCall subformTwilioCall_;
  TwilioCall subformTwilioSms_;
  base::rx::Observable<std::string> searchQuery_{std::string(), "_NotificationChannelStore.searchQuery"};
  base::rx::Computed<std::vector<ChannelPtr>> sortedNotifications_;
  base::rx::Computed<std::vector<ChannelPtr>> filteredNotifications_;
  base::rx::Computed<std::int64_t> totalRoomsSelected_;
  base::rx::Computed<std::int64_t> totalRoomsetIDSelected_;
};

// Registers one lazy NotificationChannelStore under its own type, NotificationChannelStoreSwitchInterface and
// NotificationChannelStoreSessionInterface.
void registerNotificationChannelStore(di::ServiceLocator& locator);

}  // namespace ulvi
