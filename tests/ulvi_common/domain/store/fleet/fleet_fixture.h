#pragma once

// A fleet store over fakes: a session whose logins the test sets, an in-memory secure storage that can be
// made to fail, a login history, the stores an organization switch calls (recording the calls in order),
// a manual scheduler and a fixed wall clock; organizations served by the logistic instance with core
// roomsets and rooms. Declarations only: the bodies are in fleet_fixture.cpp and (the fakes, fleet_fakes.h)
// fleet_fakes.cpp, built once for the suite.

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
#include "tests/ulvi_common/domain/store/fleet/fleet_fakes.h"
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

// A fleet store over `session` (no kiosk, secrets in memory) on `scheduler`, registered in `locator` with the
// session as the program registers them (FleetStore, FleetStoreInterface, RoomContextInterface,
// UserStoreInterface).
std::shared_ptr<FleetStore> registerTestFleetStore(di::ServiceLocator& locator, std::shared_ptr<FakeSession> session,
                                                   base::async::Scheduler& scheduler);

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
