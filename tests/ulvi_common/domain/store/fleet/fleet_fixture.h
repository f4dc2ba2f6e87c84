#pragma once

// A fleet store over fakes: a session whose logins the test sets, an in-memory secure storage that can be
// made to fail, a login history, the stores an organization switch calls (recording the calls in order),
// a manual scheduler and a fixed wall clock; organizations served by the logistic instance with core
// roomsets and rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/source_keys.h"
#include "ulvi_common/core/session/user_access_rights_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_reader_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

inline const std::string kOpen = "https://open.test";
inline const std::string kBroker = "https://broker.test";
inline const std::string kLogistic = "https://logistic.test";

// Read by the fleet store (FleetSessionInterface) and by the records (UserStoreInterface).
struct FakeSession : FleetSessionInterface, UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr};
  base::rx::Observable<std::optional<std::string>> orgLabel{std::nullopt};
  base::rx::Observable<bool> kioskable{false};

  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return kiosk.get() != nullptr; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return kiosk.get(); }
  std::shared_ptr<User> user() const override {
    for (const auto& [k, v] : users) return v;
    return nullptr;
  }
  std::optional<std::string> userOrgLabel() const override { return orgLabel.get(); }
  bool isKioskable() const override { return kioskable.get(); }
  bool isKarvoAdmin() const override {
    for (const auto& [k, v] : users)
      if (v->role() == 5) return true;
    return false;
  }
};

struct FakeSecretStore : KeyValueSecretStore {
  std::map<std::string, std::string> values;
  int writes = 0;
  bool failReads = false;
  bool failWrites = false;
  base::async::Task<std::optional<std::string>> read(std::string key) override {
    if (failReads) throw std::runtime_error("storage unreadable");
    auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  base::async::Task<void> write(std::string key, std::string value) override {
    if (failWrites) throw std::runtime_error("storage full");
    ++writes;
    values[key] = value;
    co_return;
  }
};

struct FakeHistory : UserOrganizationHistoryInterface {
  std::map<std::string, std::string> saved;
  std::vector<std::pair<std::string, std::string>> saves;
  base::async::Task<void> saveUserOrganization(std::string email, std::string label) override {
    saves.emplace_back(email, label);
    saved[email] = label;
    co_return;
  }
  base::async::Task<std::optional<std::string>> getUserOrganization(std::string email) override {
    auto it = saved.find(email);
    co_return it == saved.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

struct FakeKioskFile : KioskRoomsetConfigReaderInterface {
  bool exists = false;
  std::optional<std::map<std::string, bool>> map;
  std::optional<std::string> label;
  int deletes = 0;
  base::async::Task<bool> configFileExists() override { co_return exists; }
  std::optional<std::map<std::string, bool>> getCachedRoomsetVisibilityMap() const override { return map; }
  std::optional<std::string> organizationLabel() const override { return label; }
  base::async::Task<void> deleteConfigFile() override {
    ++deletes;
    exists = false;
    co_return;
  }
};

// Every store an organization switch calls, recording "<store>.<call>" in one list.
struct SwitchTargets {
  std::vector<std::string> calls;
  std::vector<SwitchDateRange> filterRanges, statisticsRanges;
  std::string dateOption;

  struct Syncers : SyncerScopeSwitchInterface {
    SwitchTargets* t;
    void SwitchContext() override { t->calls.push_back("syncers.SwitchContext"); }
  };
  struct Alerts : AlertStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override { t->calls.push_back("alerts.switchContext"); }
    void clearLoadingState() override { t->calls.push_back("alerts.clearLoadingState"); }
  };
  struct Users : UserListSwitchInterface {
    SwitchTargets* t;
    void SwitchContext() override { t->calls.push_back("users.SwitchContext"); }
  };
  struct Statistics : StatisticsStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override { t->calls.push_back("statistics.switchContext"); }
    void setDateOption(std::string option) override {
      t->calls.push_back("statistics.setDateOption");
      t->dateOption = option;
    }
    void setDateRange(SwitchDateRange r) override {
      t->calls.push_back("statistics.setDateRange");
      t->statisticsRanges.push_back(r);
    }
  };
  struct Channels : NotificationChannelStoreSwitchInterface {
    SwitchTargets* t;
    void switchContext() override { t->calls.push_back("channels.switchContext"); }
  };
  struct Filters : AlertFilterStoreSwitchInterface {
    SwitchTargets* t;
    void clearFilters() override { t->calls.push_back("filters.clearFilters"); }
    void setDateRange(SwitchDateRange r) override {
      t->calls.push_back("filters.setDateRange");
      t->filterRanges.push_back(r);
    }
  };

  void registerIn(di::ServiceLocator& l) {
    auto make = [this](auto x) {
      x->t = this;
      return x;
    };
    l.registerSingleton<SyncerScopeSwitchInterface>(make(std::make_shared<Syncers>()));
    l.registerSingleton<AlertStoreSwitchInterface>(make(std::make_shared<Alerts>()));
    l.registerSingleton<UserListSwitchInterface>(make(std::make_shared<Users>()));
    l.registerSingleton<StatisticsStoreSwitchInterface>(make(std::make_shared<Statistics>()));
    l.registerSingleton<NotificationChannelStoreSwitchInterface>(make(std::make_shared<Channels>()));
    l.registerSingleton<AlertFilterStoreSwitchInterface>(make(std::make_shared<Filters>()));
  }
};

struct Capture {
  Capture() {
    for (auto c : {"SYNCER", "USER"}) logger.setCategoryStatus(c, true);
    previous = Logger::setInstance(&logger);
  }
  ~Capture() { Logger::setInstance(previous); }
  bool has(const std::string& message) const {
    for (const auto& e : logger.logHistory())
      if (e.message == message) return true;
    return false;
  }
  bool hasPrefix(const std::string& prefix) const {
    for (const auto& e : logger.logHistory())
      if (e.message.starts_with(prefix)) return true;
    return false;
  }
  std::size_t size() const { return logger.logHistory().size(); }
  Logger logger;
  Logger* previous = nullptr;
};

struct FleetWorld {
  explicit FleetWorld(bool linuxKiosk = false, bool registerTargets = true) : linuxKiosk_(linuxKiosk) {
    SourceKeys::setOverride(SourceKeys{.openapi = kOpen, .broker = kBroker, .logistic = kLogistic});
    locator.registerSingleton<UserStoreInterface>(session);
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
    if (registerTargets) targets->registerIn(locator);
  }
  ~FleetWorld() { SourceKeys::setOverride(std::nullopt); }

  FleetStore& store() {
    if (!store_) {
      FleetStoreServices s;
      s.session = session;
      s.secureStorage = storage;
      s.kioskConfig = kioskFile;
      s.loginHistory = [h = history] { return h; };
      s.isLinuxKiosk = [this] { return linuxKiosk_; };
      s.scheduler = &scheduler;
      s.locator = &locator;
      store_ = std::make_shared<FleetStore>(std::move(s));
      locator.registerSingleton<FleetStoreInterface>(store_);
    }
    return *store_;
  }

  static std::shared_ptr<User> makeUser(base::json::Json data) { return std::make_shared<User>(User::fromJson(data)); }
  void logIn(base::json::Json data) { session->users.set(kLogistic, makeUser(std::move(data))); }
  void logInKiosk(const std::string& label) {
    session->kiosk.set(makeUser({{"oid", "kiosk"}, {"role", 0}, {"organizationLabel", label}, {"username", "k"}}));
  }

  // An organization served by the logistic instance.
  std::shared_ptr<ObservableOrganization> org(const std::string& label, bool withServerRecord = true) {
    auto o = std::make_shared<ObservableOrganization>();
    o->setOrganizationLabel(label);
    o->setOid(label);
    o->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    if (withServerRecord) o->SourceDTO_Organization().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    return o;
  }
  std::shared_ptr<ObservableRoomset> roomset(ObservableOrganization& o, const std::string& oid,
                                             std::optional<std::string> label) {
    auto rs = std::make_shared<ObservableRoomset>(store_);
    rs->setOid(oid);
    rs->setOrganizationLabel(o.organizationLabel());
    rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = label, .oid = oid});
    o.dtoRoomsets().push_back(rs);
    o.SourceDTO_RoomsetRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
    return rs;
  }
  std::shared_ptr<ObservableRoom> room(ObservableOrganization& o, ObservableRoomset* rs, const std::string& oid,
                                       std::optional<std::int64_t> position = std::nullopt) {
    auto r = std::make_shared<ObservableRoom>(store_);
    r->setOid(oid);
    r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.dashboardPosition = position, .label = oid, .oid = oid});
    o.allRooms().push_back(r);
    o.SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
    if (rs) rs->SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
    return r;
  }

  std::vector<std::string> selectedLabels() {
    std::vector<std::string> out;
    for (const auto& rs : store().selectedRoomsets().peek()) out.push_back(rs->label().value_or("?"));
    std::sort(out.begin(), out.end());
    return out;
  }
  void settle() { scheduler.runUntilIdle(); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<FakeSecretStore> storage = std::make_shared<FakeSecretStore>();
  std::shared_ptr<FakeHistory> history = std::make_shared<FakeHistory>();
  std::shared_ptr<FakeKioskFile> kioskFile = std::make_shared<FakeKioskFile>();
  std::shared_ptr<SwitchTargets> targets = std::make_shared<SwitchTargets>();
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  bool linuxKiosk_;
  std::shared_ptr<FleetStore> store_;
};

}  // namespace ulvi::test
