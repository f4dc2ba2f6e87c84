#pragma once

// FleetStore: the one process-wide store of the organizations the logged-in user or the kiosk may see, the
// current organization (and through it its roomsets and rooms), the visible roomset selection and its
// persistence. The syncers fill it; switching organization here switches the other live stores with it.
// A reactive store: observable cells named "_FleetStore.<field>", computed values and actions named
// "_FleetStore.<member>". Loop thread only.
//
// The members are implemented in these files:
//   fleet_store.cpp            construction, the plain flag actions, preview mode, clearing, minute clock,
//                              session listeners, inactivity stream
//   fleet_store_organizations.cpp  organization list and summaries
//   fleet_store_switch.cpp     switching and saving the current organization, the serving-instance listener
//   fleet_store_rooms.cpp      room views and their grouping by roomset
//   fleet_store_dump.cpp       text dump
//   fleet_store_login.cpp      setInitializationDone, setCurrentOrganizationFromUser, waitForOrganizations and
//                              the restore of the organization used last
//   fleet_store_selection.cpp  the roomset selection: restore, cache merge, select, unselect, save
//   fleet_store_kiosk.cpp      the kiosk's visible-roomsets file: writes, default configuration, kiosk init
//                              phase, roomsets observer, watcher, reload at kiosk login
//
// It reads the session through FleetSessionInterface (UserStoreFleetSession over UserStore) and each user's
// saved organization through UserOrganizationHistoryInterface (over LoginHistoryStore). setCurrentOrganization
// switches the syncers, alerts, users, statistics, channels and alert filters through the small interfaces of
// interfaces/organization_switch_targets.h (looked up at each switch; a failure is logged and the switch goes
// on), then saves the choice per user, or per machine under "defaultOrg". The restore at login issues its reads
// before the first switch saves, so a user's saved organization wins.
//
// The selection cache (roomset id to visible) is restored per organization from secure storage
// ("selected_roomsets_<label>") or, in kiosk-only mode, from the kiosk's visible-roomsets file, and saved on
// each change. In kiosk-only mode the file is written from the cache (or merged with what the file holds when
// roomsets are new to it); a kiosk without a file gets one with every listable roomset visible and enters
// the kiosk init phase, during which roomset changes rewrite that default instead of merging, until the
// organization's authoritative data source is ready (core server ready to migrate, or the open-API fleet
// syncer initialized, asked through OpenApiFleetSyncerStatusInterface). The roomsets observer merges the
// selection 200 ms after the current organization's roomsets last changed; the watcher applies the file's
// changes in kiosk-only mode and deletes a file labelled with another organization than the kiosk account's.
//
// Timers on the injected Scheduler: the minute clock at the next full minute, then every 60 s;
// waitForOrganizations polls every 100 ms for at most 30 s; the roomsets observer waits 200 ms; the reload at
// kiosk login waits 500 ms.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/errors.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_set.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"

namespace ulvicore {
// Declared only: a full record header here would be parsed by every file that includes the store.
enum class OnboardingPhase;
}  // namespace ulvicore

namespace ulvi {

namespace di {
class ServiceLocator;
}

class FleetSessionInterface;
class KeyValueSecretStore;
class KioskRoomsetConfigInterface;
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
class User;
class UserOrganizationHistoryInterface;

// One group of the kiosk layout: a roomset label and its rooms in display order.
struct RoomGroupData {
  std::string roomsetLabel;
  std::vector<std::shared_ptr<ObservableRoom>> rooms;
  friend bool operator==(const RoomGroupData&, const RoomGroupData&) = default;
};

// waitForOrganizations gave up: no organizations 30 s after it started.
class OrganizationsTimeoutError : public base::async::TimeoutError {
 public:
  explicit OrganizationsTimeoutError(std::chrono::milliseconds duration)
      : base::async::TimeoutError("Timeout waiting for organizations to load"), duration_(duration) {}
  std::chrono::milliseconds duration() const { return duration_; }

 private:
  std::chrono::milliseconds duration_;
};

// The onboarding phase named by an ERP project's text ("Setup", "Commissioning", "Live", "Archived"), else none.
std::optional<ulvicore::OnboardingPhase> onboardingPhaseFromString(const std::optional<std::string>& text);
// The secure-storage key of an organization's roomset selection ("selected_roomsets_<label>").
std::string selectedRoomsetsKey(const std::string& organizationLabel);

using OrganizationPtr = std::shared_ptr<ObservableOrganization>;
using RoomsetPtr = std::shared_ptr<ObservableRoomset>;
using RoomPtr = std::shared_ptr<ObservableRoom>;

// The collaborators, given at construction. `registerFleetStore` fills them from the service locator.
struct FleetStoreServices {
  std::shared_ptr<FleetSessionInterface> session;
  std::shared_ptr<KeyValueSecretStore> secureStorage;
  // The kiosk's visible-roomsets file. None: kiosk-only restores find no file, and nothing is written or
  // watched.
  std::shared_ptr<KioskRoomsetConfigInterface> kioskConfig;
  // Looked up when needed; none: the saved organization per user is neither read nor written.
  std::function<std::shared_ptr<UserOrganizationHistoryInterface>()> loginHistory;
  // Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk;
  // The access-rights rule applied to the roomsets merged into the selection. Default:
  // UserAccessRightsService::filterAccessibleRoomsets.
  std::function<std::vector<RoomsetPtr>(const std::vector<RoomsetPtr>&, const User&)> filterAccessibleRoomsets;
  // Timers (minute clock, wait loop, inactivity stream). Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // Where the organization switch finds the other stores. Default: the current service locator at each switch.
  di::ServiceLocator* locator = nullptr;
};

class FleetStore : public FleetStoreInterface,
                   public RoomContextInterface,
                   public CurrentOrganizationInterface,
                   public FleetStoreSessionInterface {
 public:
  static constexpr std::chrono::milliseconds kWaitPollInterval{100};
  static constexpr std::chrono::milliseconds kWaitLimit{30'000};
  static constexpr std::chrono::milliseconds kRoomsetsObserverDelay{200};
  static constexpr std::chrono::milliseconds kKioskReloadDelay{500};
  static constexpr std::chrono::seconds kSwitchDateRange{7'776'000};  // 90 days
  static constexpr std::string_view kDefaultOrgKey = "defaultOrg";
  static constexpr std::string_view kSelectedRoomsetsKeyPrefix = "selected_roomsets_";

  explicit FleetStore(FleetStoreServices services);
  ~FleetStore() override;
  FleetStore(const FleetStore&) = delete;
  FleetStore& operator=(const FleetStore&) = delete;

  // ---- observable fields (tracked reads) ----
  const base::rx::ObservableList<OrganizationPtr>& organizationList() const override { return organizationList_; }
  bool sp_loading() const { return sp_loading_.get(); }
  void setSp_loading(bool value);
  int sp_count() const { return sp_count_.get(); }
  int sp_max() const { return sp_max_.get(); }
  int sp_delay() const { return sp_delay_.get(); }
  bool initialized() const { return initialized_.get(); }
  bool isNewLogin() const override { return isNewLogin_.get(); }
  // Local time of the last minute tick, seconds included.
  wire::DateTime currentMinute() const override { return currentMinute_.get(); }
  bool ulvicorePreviewModeEnabled() const override { return ulvicorePreviewModeEnabled_.get(); }
  RoomsetPtr currentRoomset() const { return currentRoomset_.get(); }
  RoomPtr currentRoom() const { return currentRoom_.get(); }
  const base::rx::ObservableSet<RoomsetPtr>& selectedRoomsets() const { return selectedRoomsets_; }
  bool hasExplicitRoomsetSelection() const { return hasExplicitRoomsetSelection_.get(); }

  // ---- computed values ----
  OrganizationPtr currentOrganization() const override { return currentOrganization_.get(); }
  std::vector<RoomPtr> allRooms() const { return allRooms_.get(); }
  std::vector<RoomPtr> allRoomsSorted() const { return allRoomsSorted_.get(); }
  // One value for every reader while observed (the grid and the page's facts read it), else recomputed at
  // every read.
  std::vector<RoomGroupData> roomsGroupedByRoomset() const { return roomsGrouped_.get(); }

  // ---- organizations ----
  void setOrganizationList(std::vector<OrganizationPtr> organizations);
  // Adds one organization at the end of the list as it is (a deep link's placeholder), without the filtering
  // of setOrganizationList.
  void appendOrganization(OrganizationPtr organization);
  void populateOrganizationsLight(std::vector<OrganizationSummary> summaries) override;
  void updateOrganizationSummaries(std::vector<OrganizationSummary> summaries);
  void setCurrentOrganization(OrganizationPtr organization);
  void setCurrentOrganizationFromUser();
  void setInitializationDone();
  void setCurrentRoom(RoomPtr room);
  void markAsNewLogin() override;
  void clearNewLoginFlag();
  void setUlvicorePreviewMode(bool enabled);
  void clearStore() override;
  void deleteAll();
  // Completes once organizations are loaded and the user's organization restored; fails with
  // OrganizationsTimeoutError after 30 s.
  base::async::Task<void> waitForOrganizations();
  std::size_t organizationListSize() const override { return organizationList_.size(); }

  std::optional<std::string> getOrganizationDisplayName(const std::string& label) const;
  std::optional<std::string> getOrganizationSource(const std::string& label) const override;

  // ---- roomset selection ----
  void selectRoomset(const RoomsetPtr& roomset);
  void unselectRoomset(const RoomsetPtr& roomset);

  // ---- inactivity stream ----
  void notifyInactivityConfigChanged();
  base::async::Broadcast<std::monostate>& inactivityConfigChanges() { return inactivityChanges_; }

  std::string toString() const;

  // ---- read-only views of the selection state, for the debug overlay and tests ----
  const std::optional<std::map<std::string, bool>>& roomsetSelectionCache() const { return roomsetSelectionCache_; }
  bool isRestoringSelection() const { return isRestoringSelection_; }
  bool kioskInitPhase() const { return _kioskInitPhase; }
  // The 60 s clock or the one-shot that starts it at the next full minute.
  bool minuteTimerRunning() const { return minuteTimer_.active() || firstMinuteDelay_.active(); }

 private:
  // Tests reach the selection steps below through it (tests/.../fleet/fleet_fixture.h).
  friend struct FleetStoreTestPeer;
  struct Alive {};

  // ---- the selection steps (fleet_store_selection.cpp) ----
  bool _shouldUseSecureStorage() const;
  bool _isKioskOnlyMode() const;
  std::vector<RoomsetPtr> _filterRoomsetsByUserPermissions(const std::vector<RoomsetPtr>& roomsets) const;
  void _applyRoomsetSelectionFromCacheImpl(const std::vector<RoomsetPtr>& roomsets);
  base::async::Task<void> _restoreSelectedRoomsetsAsync(OrganizationPtr organization);
  base::async::Task<void> _saveSelectedRoomsetsAsync();

  // ---- the kiosk file (fleet_store_kiosk.cpp) ----
  // Writes the current cache state (true) or a merge with the file (false); never fails.
  base::async::Task<void> _saveToKioskConfigFile(bool saveCurrentCacheState = true);
  // Every listable roomset visible; enters the kiosk init phase. Never fails.
  base::async::Task<void> _createDefaultKioskConfig(OrganizationPtr organization);
  void _checkKioskInitPhaseComplete();
  void _setupRoomsetsObserver();
  void _initializeKioskConfigWatcher();
  base::async::Task<void> onKioskConfigChanged(std::vector<std::string> visibleOids);
  base::async::Task<void> recalculateDefaultKioskConfig(OrganizationPtr organization);
  // Applies the kiosk file's selection when the kiosk account is the only one logged in.
  base::async::Task<void> _reloadKioskConfigFromJson();

  std::shared_ptr<User> sessionUser() const;
  std::shared_ptr<User> sessionKioskUser() const;
  std::vector<RoomPtr> computeAllRooms() const;
  static std::vector<RoomGroupData> groupRooms(const std::vector<RoomPtr>& rooms);
  void replaceSummaries(const std::vector<OrganizationSummary>& summaries);
  static OrganizationPtr findByLabel(const std::vector<OrganizationPtr>& list, const std::string& label);
  OrganizationPtr findInList(const std::string& label) const;
  void switchOtherStores();
  base::async::Task<void> _saveUserOrganizationAsync(OrganizationPtr organization);
  base::async::Task<void> _restoreUserOrganization();
  base::async::Task<std::optional<std::string>> readDefaultOrganization();
  base::async::Task<void> waitForOrganizationsBody();
  base::async::Task<void> restoreStage();
  OrganizationPtr appendTemporaryOrganization(const std::string& label);
  void resetToDefaultSelection();
  void finishRestore(const OrganizationPtr& organization);
  std::vector<RoomsetPtr> listableRoomsets(const OrganizationPtr& organization) const;
  std::map<std::string, bool> allSelectedCache(const std::vector<RoomsetPtr>& roomsets) const;
  void startSave();
  void _startCurrentMinuteTimer();
  void _stopCurrentMinuteTimer();
  void _updateCurrentMinute();
  void _setupUserStoreListener();
  void _setupOrganizationApiChangeListener();

  FleetStoreServices services_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();

  base::rx::ObservableList<OrganizationPtr> organizationList_{"_FleetStore.organizationList"};
  base::rx::Observable<bool> sp_loading_{false, "_FleetStore.sp_loading"};
  base::rx::Observable<int> sp_count_{0, "_FleetStore.sp_count"};
  base::rx::Observable<int> sp_max_{12, "_FleetStore.sp_max"};
  base::rx::Observable<int> sp_delay_{12, "_FleetStore.sp_delay"};
  base::rx::Observable<bool> initialized_{false, "_FleetStore.initialized"};
  base::rx::Observable<bool> isNewLogin_{false, "_FleetStore.isNewLogin"};
  base::rx::Observable<wire::DateTime> currentMinute_;
  base::rx::Observable<bool> ulvicorePreviewModeEnabled_{false, "_FleetStore.ulvicorePreviewModeEnabled"};
  base::rx::Observable<OrganizationPtr> currentOrganizationCell_{nullptr, "_FleetStore._currentOrganization"};
  base::rx::Observable<RoomsetPtr> currentRoomset_{nullptr, "_FleetStore.currentRoomset"};
  base::rx::Observable<RoomPtr> currentRoom_{nullptr, "_FleetStore.currentRoom"};
  base::rx::ObservableSet<RoomsetPtr> selectedRoomsets_{"_FleetStore.selectedRoomsets"};
  base::rx::Observable<bool> hasExplicitRoomsetSelection_{false, "_FleetStore.hasExplicitRoomsetSelection"};

  base::rx::Computed<OrganizationPtr> currentOrganization_;
  base::rx::Computed<std::vector<RoomPtr>> allRooms_;
  base::rx::Computed<std::vector<RoomGroupData>> roomsGrouped_;
  base::rx::Computed<std::vector<RoomPtr>> allRoomsSorted_;

  // Label to summary, in insertion order.
  std::vector<std::pair<std::string, OrganizationSummary>> summaries_;

  std::optional<std::map<std::string, bool>> roomsetSelectionCache_;
  bool pendingExplicitSelection_ = false;
  bool isRestoringSelection_ = false;
  bool suppressSingleRoomsetReselect_ = false;
  bool _kioskInitPhase = false;
  base::rx::Disposer deferredApplyDisposer_;

  base::async::Broadcast<std::monostate> inactivityChanges_;
  base::async::TimerHandle firstMinuteDelay_;
  base::async::TimerHandle minuteTimer_;
  std::optional<std::pair<std::string, std::optional<std::string>>> rememberedApiSource_;
  base::rx::Disposer loginListener_;
  base::rx::Disposer kioskOnlyListener_;
  base::rx::Disposer apiChangeListener_;
  base::rx::Disposer roomsetsObserver_;
  base::async::Subscription kioskWatcher_;
};

// Registers the store as a lazy singleton under FleetStore and under the interfaces the records and the
// session read it through (FleetStoreInterface, RoomContextInterface, CurrentOrganizationInterface,
// FleetStoreSessionInterface), all the same instance. Its factory takes the session from `UserStore`, the
// secure storage, the kiosk file service (KioskRoomsetConfigInterface, when registered) and the login history
// (when registered).
void registerFleetStore(di::ServiceLocator& locator);

}  // namespace ulvi
