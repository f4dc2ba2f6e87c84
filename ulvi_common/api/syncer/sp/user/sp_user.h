#pragma once

// SPUserAndNotificationChannel: keeps the current organization's users and pending invitations in
// ULVIUserStore and its notification channels in NotificationChannelStore by polling one server: a full sync
// at start and every 3600 s, a recent sync (users and channels of the last 7 days, all invitations) every
// 300 s.
//
// The registry makes one per open API and core-server client; for an organization only one of them works
// (the run rule): the open API one when the organization is not migrated, the broker one when it is, none for
// the maker's organization "karvo". The others stay idle and never touch the stores' loading state.
//
// Answers are read record by record: a user, channel or invitation that does not decode is skipped with a
// SYNCER line naming its id, and the rest of the answer merges. A full sync merges what it fetched into the
// records the stores hold (the event streams change the same records), so screens keep their objects.
//
// Never throws to its callers: failures are logged, a fetch is tried three times (2 s, then 4 s apart) and a
// full sync that still fails leaves "Error during sync: ..." in both stores. Loop thread only; build it with
// `create`, which installs the observers once the object is owned.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/disposer.h"
#include "ulvi_common/api/syncer/interfaces/user_sync_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {
class CurrentOrganizationInterface;
class FleetStoreInterface;
class NotificationChannelStore;
class ObservableInvitation;
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableUlviUser;
class ULVIUserStore;
class UserStoreInterface;
}  // namespace ulvi

namespace ulvi::syncer {

// What the syncer reads and fills besides its base. Empty members: the current service locator's (the
// edition's switch, the configured broker URL).
struct SPUserServices {
  std::shared_ptr<ULVIUserStore> userStore;
  std::shared_ptr<NotificationChannelStore> channelStore;
  // isLoggedIn, isKioskLoggedIn.
  std::shared_ptr<UserStoreInterface> session;
  std::shared_ptr<CurrentOrganizationInterface> currentOrganization;
  // The organization list.
  std::shared_ptr<FleetStoreInterface> fleet;
  std::function<bool()> syncEnabled;
  std::function<std::string()> brokerUrl;
  // Whether the signed-in user may read the organization's invitations (the users screen's roles); the server
  // refuses the others. Empty: some logged-in user of the session has an administrator's role code.
  std::function<bool()> mayReadInvitations;
};

class SPUserAndNotificationChannel final : public KarvoDataSyncer, public UserAndNotificationSyncInterface {
 public:
  using UserPtr = std::shared_ptr<ObservableUlviUser>;
  using ChannelPtr = std::shared_ptr<ObservableNotificationChannel>;
  using InvitationPtr = std::shared_ptr<ObservableInvitation>;

  static constexpr std::chrono::seconds kFullSyncPeriod{3600};
  static constexpr std::chrono::seconds kRecentSyncPeriod{300};
  static constexpr std::chrono::seconds kRecentWindow{604800};
  static constexpr std::chrono::milliseconds kSwitchStartDelay{100};
  static constexpr int kAttempts = 3;
  // An answer's users are made this many a loop turn: 5,000 made at once held the loop 60-110 ms.
  static constexpr std::size_t kUsersPerTurn = 400;
  // The syncer with its observers installed and, when the conditions hold, started.
  static std::shared_ptr<SPUserAndNotificationChannel> create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                              SyncerEnvironment environment = {},
                                                              SPUserServices services = {});
  // Use create; the constructor installs nothing.
  SPUserAndNotificationChannel(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                               SPUserServices services);
  ~SPUserAndNotificationChannel() override;

  SyncerKind kind() const override { return SyncerKind::SPUserAndNotificationChannel; }

  void triggerSync() override;
  base::async::Task<void> performFullSync() override;
  void stopSyncStrategy() override;
  void OrganizationSwitch();
  void scopeChange() override;
  void dispose() override;

  bool timersArmed() const { return fullSyncTimer_.active() || recentSyncTimer_.active(); }

  // The fetched lists of one sync.
  struct Fetched {
    std::vector<UserPtr> users;
    std::vector<ChannelPtr> channels;
    std::vector<InvitationPtr> invitations;
    void clear();
  };

  // A core server's user answer read off the loop: the records of the organization's users, in the answer's
  // order, and the SYNCER lines their reading logs (made only when asked: 5,000 of them at each sync).
  struct CoreUserAnswer {
    std::vector<ulvicore::User> records;
    std::vector<std::string> lines;
    std::size_t total = 0;
    int processed = 0;
  };
  // Pure (no logger, no cells, no locator): runs on a worker. `label`: the organization the users must be
  // accessible to (none: no user is). Throws base::json::JsonError when the text is not JSON.
  static CoreUserAnswer _readUlviCoreUsers(std::string_view text, const std::optional<std::string>& label,
                                           std::optional<wire::DateTime> since, bool withLines);

  // ---- answer processing (each appends to its lists and skips what it cannot read) ----
  // The held users by oid, for _processUlviCoreUsers; an oid that two held users share names none.
  using HeldUsersByOid = std::unordered_map<std::string, UserPtr>;
  HeldUsersByOid _heldUsersByOid();
  // Users made of the read records from `from` to `to` (at most the list's end), moved out of `records`. A record
  // that reports a held user of `held` unchanged hands that user on instead (ObservableUlviUser::isMadeOf): a
  // sync of 5,000 unchanged users makes none, and its merge leaves the list as it is.
  void _processUlviCoreUsers(std::vector<ulvicore::User>& records, std::vector<UserPtr>& users, std::size_t from = 0,
                             std::size_t to = SIZE_MAX, const HeldUsersByOid* held = nullptr);
  void _processUlviCoreNotifications(const base::json::Json& records, std::vector<ChannelPtr>& channels,
                                     std::optional<wire::DateTime> since);
  void _processUlviCoreInvitations(const base::json::Json& records, std::vector<InvitationPtr>& invitations);
  void _processOpenApiData(const base::json::Json& maps, std::vector<UserPtr>& users, std::vector<ChannelPtr>& channels,
                           std::optional<wire::DateTime> since, std::size_t from = 0, std::size_t to = SIZE_MAX);
  void _processOpenApiInvitations(const base::json::Json& maps, std::vector<InvitationPtr>& invitations);

  // ---- merges ----
  void _mergeUsersFromShortPolling(std::vector<UserPtr> fetched);
  static void _mergeUserSourceDTO(ObservableUlviUser& held, ObservableUlviUser& fetched);
  void _mergeNotificationChannelsFromShortPolling(std::vector<ChannelPtr> fetched);
  static void _mergeNotificationChannelSourceDTO(ObservableNotificationChannel& held,
                                                 ObservableNotificationChannel& fetched);

  // User key: computed oid, else computed id, else user name, else "". Channel key: the computed id, else
  // the label, kept apart so that a label never matches an identified channel.
  static std::string userKey(const ObservableUlviUser& user);
  // The same with the current organization's migration read once by the caller.
  static std::string userKey(const ObservableUlviUser& user, bool migrated);
  static std::string channelKey(const ObservableNotificationChannel& channel);

 private:
  void installObservers();
  void _setupUserObserver();
  void _setupOrganizationObserver();
  void _checkAndStartSync();
  void _startSyncStrategy();
  base::async::Task<void> _performFullSync();
  base::async::Task<void> _updateRecentUsers();
  // For the open API instance, which asks nothing before it is known whether it serves the organization: until
  // that is known (_untilServingKnown), then whether the run rule still holds. True at once for any other instance.
  base::async::Task<bool> servingKnownAndDue(std::shared_ptr<ObservableOrganization> organization);
  // Whether the timers are armed and a full sync of this instance for the current organization has started and
  // not ended (logged): a start from the observers or the construction then starts nothing.
  bool fullSyncUnderWay();
  bool _canRefresh();
  bool _shouldExecuteSyncer();
  std::shared_ptr<ObservableOrganization> _getCurrentOrganizationWithFallback();
  std::optional<std::string> firstTokenUserOrganization() const;
  // The engine rule: true for the core-server engine, false for the open API one, none for no engine.
  std::optional<bool> coreEngine(const ObservableOrganization& organization) const;
  // What the last attempt fetched; the last attempt's error when all failed.
  base::async::Task<Fetched> fetchCore(std::optional<wire::DateTime> since);
  base::async::Task<Fetched> fetchOpenApi(std::optional<wire::DateTime> since);
  bool isAccessible(const ObservableUlviUser& user);
  std::string kindText() const;
  ULVIUserStore& userList();
  NotificationChannelStore& channelList();

  SPUserServices services_;
  base::async::TimerHandle fullSyncTimer_;
  base::async::TimerHandle recentSyncTimer_;
  base::async::TimerHandle switchTimer_;
  base::rx::Disposer _organizationReaction;
  base::rx::Disposer _organizationApiUrlReaction;
  base::rx::Disposer _loginReaction;
  base::rx::Disposer _userOrganizationReaction;
  base::rx::Disposer _organizationCountReaction;
  std::optional<std::string> lastLabel_;
  std::optional<std::string> lastUrl_;
  // The organizations of the full syncs started and not ended, one entry each.
  std::vector<std::string> runningFullSyncs_;
};

// The registry's constructor for this kind.
std::shared_ptr<KarvoDataSyncer> makeUserAndNotificationSyncer(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::syncer
