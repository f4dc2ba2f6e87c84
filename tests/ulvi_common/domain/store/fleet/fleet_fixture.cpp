/*
 * Assembles a fleet store over the fakes and builds the users, organizations, roomsets and rooms
 * it works on. A world first sets the source addresses and fills its locator; the store itself is
 * made on the first request, so a test can still swap the kiosk file before that. Roomsets and
 * rooms take the store pointer as it stands when they are created. A separate function wires a
 * smaller store into a locator that the caller owns.
 */
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tests/support/models/core_records.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::test {

FleetWorld::FleetWorld(bool linuxKiosk, bool registerTargets)
    : session(std::make_shared<FakeSession>()),
      storage(std::make_shared<FakeSecretStore>()),
      history(std::make_shared<FakeHistory>()),
      kioskFile(std::make_shared<FakeKioskFile>()),
      targets(std::make_shared<SwitchTargets>()),
      linuxKiosk_(linuxKiosk) {
  // The override is global, and the destructor resets it to none rather than to an earlier value,
  // so two worlds should not overlap in time.
  SourceKeys::setOverride(SourceKeys{.openapi = kOpen, .broker = kBroker, .logistic = kLogistic});
  locator.registerSingleton<UserStoreInterface>(session);
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
  if (registerTargets) targets->registerIn(locator);
}
FleetWorld::~FleetWorld() { SourceKeys::setOverride(std::nullopt); }

FleetStore& FleetWorld::store() {
  if (!store_) {
    FleetStoreServices s;
    s.session = session;
    s.secureStorage = storage;
    // Decided once, when the store is made: assigning kioskConfig after the first store() call has
    // no effect on it.
    s.kioskConfig = kioskConfig ? kioskConfig : kioskFile;
    s.loginHistory = [h = history] { return h; };
    // Reads the member at each call through this, so the world must outlive any use of the store.
    s.isLinuxKiosk = [this] { return linuxKiosk_; };
    s.scheduler = &scheduler;
    s.locator = &locator;
    store_ = std::make_shared<FleetStore>(std::move(s));
    locator.registerSingleton<FleetStoreInterface>(store_);
  }
  return *store_;
}

std::shared_ptr<User> FleetWorld::makeUser(base::json::Json data) {
  return std::make_shared<User>(User::fromJson(data));
}
// Stores the user under the fixed logistic key, so a second login takes the place of the first.
void FleetWorld::logIn(base::json::Json data) { session->users.set(kLogistic, makeUser(std::move(data))); }
// Fills the kiosk slot and leaves the users map alone, so isLoggedIn() stays false while
// isKioskLoggedIn() becomes true.
void FleetWorld::logInKiosk(const std::string& label) {
  session->kiosk.set(makeUser({{"oid", "kiosk"}, {"role", 0}, {"organizationLabel", label}, {"username", "k"}}));
}

// The label doubles as the oid, so org("care") can be found by "care" either way.
std::shared_ptr<ObservableOrganization> FleetWorld::org(const std::string& label, bool withServerRecord) {
  auto o = std::make_shared<ObservableOrganization>();
  o->setOrganizationLabel(label);
  o->setOid(label);
  serveCoreOrganization(*o, kLogistic, true, withServerRecord);
  return o;
}

std::shared_ptr<ObservableRoomset> FleetWorld::roomset(ObservableOrganization& o, const std::string& oid,
                                                       std::optional<std::string> label) {
  // store_ is null until store() has been called, so call store() before making roomsets or rooms
  // that must know their store.
  auto rs = std::make_shared<ObservableRoomset>(store_);
  rs->setOid(oid);
  rs->setOrganizationLabel(o.organizationLabel());
  serveCoreRoomset(o, rs, kLogistic, oid, std::move(label));
  return rs;
}

std::shared_ptr<ObservableRoom> FleetWorld::room(ObservableOrganization& o, ObservableRoomset* rs,
                                                 const std::string& oid, std::optional<std::int64_t> position) {
  auto r = std::make_shared<ObservableRoom>(store_);
  r->setOid(oid);
  serveCoreRoom(o, rs, r, kLogistic, oid, position);
  return r;
}

// Sorted so that tests can compare without depending on selection order; a roomset without a label
// shows up as "?". Makes the store if none exists yet.
std::vector<std::string> FleetWorld::selectedLabels() {
  std::vector<std::string> out;
  for (const auto& rs : store().selectedRoomsets().peek()) out.push_back(rs->label().value_or("?"));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace ulvi::test

namespace ulvi::test {

// Sets neither a kiosk file nor a login history, and answers no to the Linux kiosk question. The
// scheduler and locator are passed on as raw pointers, so both must outlive the returned store.
// One instance is registered under three types, so a lookup by any of them reaches the same state.
std::shared_ptr<FleetStore> registerTestFleetStore(di::ServiceLocator& locator, std::shared_ptr<FakeSession> session,
                                                   base::async::Scheduler& scheduler) {
  locator.registerSingleton<UserStoreInterface>(session);
  FleetStoreServices s;
  s.session = session;
  s.secureStorage = std::make_shared<FakeSecretStore>();
  s.isLinuxKiosk = [] { return false; };
  s.scheduler = &scheduler;
  s.locator = &locator;
  auto fleet = std::make_shared<FleetStore>(std::move(s));
  locator.registerSingleton<FleetStore>(fleet);
  locator.registerSingleton<FleetStoreInterface>(fleet);
  locator.registerSingleton<RoomContextInterface>(fleet);
  return fleet;
}

}  // namespace ulvi::test
