#pragma once

// A fleet store over fakes: a session whose logins the test sets, an in-memory secure storage that can be
// made to fail, a login history, the stores an organization switch calls (recording the calls in order),
// a manual scheduler and a fixed wall clock; organizations served by the logistic instance with core
// roomsets and rooms. Declarations only: the bodies are in fleet_fixture.cpp, built once for the suite.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

inline const std::string kOpen = "https://open.test";
inline const std::string kBroker = "https://broker.test";
inline const std::string kLogistic = "https://logistic.test";

}  // namespace ulvi::test

namespace ulvi {

// The selection steps a test drives one by one.
struct FleetStoreTestPeer {
  static bool isKioskOnlyMode(const FleetStore& s) { return s._isKioskOnlyMode(); }
  static bool shouldUseSecureStorage(const FleetStore& s) { return s._shouldUseSecureStorage(); }
  static void applyRoomsetSelectionFromCache(FleetStore& s, const std::vector<RoomsetPtr>& roomsets) {
    s._applyRoomsetSelectionFromCacheImpl(roomsets);
  }
  static base::async::Task<void> saveToKioskConfigFile(FleetStore& s, bool currentCache) {
    return s._saveToKioskConfigFile(currentCache);
  }
  static void setCache(FleetStore& s, std::optional<std::map<std::string, bool>> cache) {
    s.roomsetSelectionCache_ = std::move(cache);
  }
};

}  // namespace ulvi

namespace ulvi::test {

// Read by the fleet store (FleetSessionInterface) and by the records (UserStoreInterface).
struct FakeSession : FleetSessionInterface, UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr};
  base::rx::Observable<std::optional<std::string>> orgLabel{std::nullopt};
  base::rx::Observable<bool> kioskable{false};

  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::shared_ptr<User> user() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
};

// A fleet store over `session` (no kiosk, secrets in memory) on `scheduler`, registered in `locator` with the
// session as the program registers them (FleetStore, FleetStoreInterface, RoomContextInterface,
// UserStoreInterface).
std::shared_ptr<FleetStore> registerTestFleetStore(di::ServiceLocator& locator, std::shared_ptr<FakeSession> session,
                                                   base::async::Scheduler& scheduler);

struct FakeSecretStore : KeyValueSecretStore {
  std::map<std::string, std::string> values;
  int writes = 0;
  bool failReads = false;
  bool failWrites = false;
  base::async::Task<std::optional<std::string>> read(std::string key) override;
  base::async::Task<void> write(std::string key, std::string value) override;
};

struct FakeHistory : UserOrganizationHistoryInterface {
  std::map<std::string, std::string> saved;
  std::vector<std::pair<std::string, std::string>> saves;
  base::async::Task<void> saveUserOrganization(std::string email, std::string label) override;
  base::async::Task<std::optional<std::string>> getUserOrganization(std::string email) override;
};

// The kiosk file in memory: what the test sets is what a load would have held; saves are recorded.
struct FakeKioskFile : KioskRoomsetConfigInterface {
  bool exists = false;
  std::optional<std::map<std::string, bool>> map;
  std::optional<std::string> label;
  std::optional<std::vector<KioskRoomsetConfig>> roomsets;
  std::optional<wire::DateTime> createdAt;
  int deletes = 0;
  std::vector<std::pair<std::string, std::vector<KioskRoomsetConfig>>> saves;
  base::async::Broadcast<std::vector<std::string>> changes;

  base::async::Task<bool> configFileExists() override;
  std::optional<std::map<std::string, bool>> getCachedRoomsetVisibilityMap() const override;
  std::optional<std::string> organizationLabel() const override;
  base::async::Task<void> deleteConfigFile() override;
  base::async::Task<void> startWatching() override;
  base::async::Broadcast<std::vector<std::string>>& configChanges() override { return changes; }
  base::async::Task<void> saveConfiguration(std::string organizationLabel,
                                            std::vector<KioskRoomsetConfig> entries) override;
  std::optional<std::vector<KioskRoomsetConfig>> getCachedRoomsets() const override { return roomsets; }
  std::optional<std::vector<std::string>> getCachedRoomsetOids() const override;
  std::optional<wire::DateTime> initialCreatedAt() const override { return createdAt; }
};

// Every store an organization switch calls, recording "<store>.<call>" in one list.
struct SwitchTargets {
  std::vector<std::string> calls;
  std::vector<SwitchDateRange> filterRanges, statisticsRanges;
  std::string dateOption;
  bool failAlerts = false;  // the alert store's switchContext throws

  struct Syncers : SyncerScopeSwitchInterface {
    SwitchTargets* t;
    void SwitchContext() override;
  };
  struct Alerts : AlertStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override;
    void clearLoadingState() override;
  };
  struct Users : UserListSwitchInterface {
    SwitchTargets* t;
    void SwitchContext() override;
  };
  struct Statistics : StatisticsStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override;
    void setDateOption(std::string option) override;
    void setDateRange(SwitchDateRange r) override;
  };
  struct Channels : NotificationChannelStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override;
  };
  struct Filters : AlertFilterStoreSwitchInterface {
    SwitchTargets* t;
    void clearFilters() override;
    void setDateRange(SwitchDateRange r) override;
  };

  void registerIn(di::ServiceLocator& l);
};

// The log lines of a logger of the test's own (SYNCER and USER switched on).
struct Capture {
  Capture();
  ~Capture();
  bool has(const std::string& message) const;
  bool hasPrefix(const std::string& prefix) const;
  std::size_t size() const;
  Logger logger;
  Logger* previous = nullptr;
};

// A temporary machine root whose HOME ("/home/kiosk") holds the kiosk's visible-roomsets file; removed at
// the end. Installs its MachinePaths and environment for its lifetime.
struct KioskHome {
  KioskHome();
  ~KioskHome();
  KioskHome(const KioskHome&) = delete;
  KioskHome& operator=(const KioskHome&) = delete;
  std::filesystem::path file() const;
  void write(const base::json::Json& content) const;
  base::json::Json read() const;
  bool exists() const;

  std::filesystem::path root;
  base::sys::MachinePaths paths;
  base::sys::FakeEnvironment environment;
  base::sys::ScopedMachinePaths scopedPaths{paths};
  base::sys::ScopedEnvironment scopedEnvironment{environment};
};

struct FleetWorld {
  explicit FleetWorld(bool linuxKiosk = false, bool registerTargets = true);
  ~FleetWorld();

  // The store, made on first use over this world's fakes.
  FleetStore& store();

  static std::shared_ptr<User> makeUser(base::json::Json data);
  void logIn(base::json::Json data);
  void logInKiosk(const std::string& label);

  // An organization served by the logistic instance.
  std::shared_ptr<ObservableOrganization> org(const std::string& label, bool withServerRecord = true);
  std::shared_ptr<ObservableRoomset> roomset(ObservableOrganization& o, const std::string& oid,
                                             std::optional<std::string> label);
  std::shared_ptr<ObservableRoom> room(ObservableOrganization& o, ObservableRoomset* rs, const std::string& oid,
                                       std::optional<std::int64_t> position = std::nullopt);

  std::vector<std::string> selectedLabels();
  void settle() { scheduler.runUntilIdle(); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::shared_ptr<FakeSession> session;
  std::shared_ptr<FakeSecretStore> storage;
  std::shared_ptr<FakeHistory> history;
  std::shared_ptr<FakeKioskFile> kioskFile;
  // When set before the store is made, the store uses it in place of kioskFile.
  std::shared_ptr<KioskRoomsetConfigInterface> kioskConfig;
  std::shared_ptr<SwitchTargets> targets;
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  bool linuxKiosk_;
  std::shared_ptr<FleetStore> store_;
};

}  // namespace ulvi::test
