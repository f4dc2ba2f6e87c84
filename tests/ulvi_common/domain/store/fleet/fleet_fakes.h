#pragma once

// The fakes of the fleet store's tests: a session whose logins the test sets, an in-memory secure storage that
// can be made to fail, a login history, the kiosk file in memory, the stores an organization switch calls
// (recording the calls in order), a captured log and a temporary kiosk home. Apart from fleet_fixture.h so
// that their bodies (fleet_fakes.cpp) compile without the fleet store and the models.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::test {

inline const std::string kOpen = "https://open.test";
inline const std::string kBroker = "https://broker.test";
inline const std::string kLogistic = "https://logistic.test";

}  // namespace ulvi::test

namespace ulvi::test {

// Read by the fleet store (FleetSessionInterface) and by the records (UserStoreInterface).
struct FakeSession : FleetSessionInterface, UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr};
  base::rx::Observable<std::optional<std::string>> orgLabel{std::nullopt};
  base::rx::Observable<bool> kioskable{false};

  FakeSession();
  ~FakeSession() override;

  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::shared_ptr<User> user() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
};

struct FakeSecretStore : KeyValueSecretStore {
  std::map<std::string, std::string> values;
  int writes = 0;
  bool failReads = false;
  bool failWrites = false;

  FakeSecretStore();
  ~FakeSecretStore() override;
  base::async::Task<std::optional<std::string>> read(std::string key) override;
  base::async::Task<void> write(std::string key, std::string value) override;
};

struct FakeHistory : UserOrganizationHistoryInterface {
  std::map<std::string, std::string> saved;
  std::vector<std::pair<std::string, std::string>> saves;

  FakeHistory();
  ~FakeHistory() override;
  base::async::Task<void> saveUserOrganization(std::string email, std::string label) override;
  base::async::Task<std::optional<std::string>> getUserOrganization(std::string email) override;
};

// The kiosk file in memory: what the test sets is what a load would have held; saves are recorded.
// The fakes' constructors and destructors are out of line: inline, every file that makes one compiled its
// observable maps, broadcasts and records.
struct FakeKioskFile : KioskRoomsetConfigInterface {
  bool exists = false;
  std::optional<std::map<std::string, bool>> map;
  std::optional<std::string> label;
  std::optional<std::vector<KioskRoomsetConfig>> roomsets;
  std::optional<wire::DateTime> createdAt;
  int deletes = 0;
  std::vector<std::pair<std::string, std::vector<KioskRoomsetConfig>>> saves;
  base::async::Broadcast<std::vector<std::string>> changes;

  FakeKioskFile();
  ~FakeKioskFile() override;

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

}  // namespace ulvi::test
