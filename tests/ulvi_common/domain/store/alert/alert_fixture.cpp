/*
 * Builds the world the alert tests run in and the records they feed it. The constructor stacks the
 * alert store on the filter store and both on the fleet store, all sharing one scheduler, service
 * locator and fake session. The org, roomset and room helpers then publish records under the one
 * logistic address the logged-in user is keyed by. A test creates an organization first, then its
 * roomsets, then their rooms, and runs the scheduler to let posted work finish. Logger and source
 * keys are global overrides that last as long as the world.
 */
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"

#include <utility>

#include "base/rx/observable_map.h"
#include "tests/support/models/core_records.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::test {

namespace {

const std::string kLogistic = "https://logistic.test";

// Each read completes with no value and each write is dropped, so nothing stored can carry over
// from one test to the next.
struct NoStorage : KeyValueSecretStore {
  base::async::Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  base::async::Task<void> write(std::string, std::string) override { co_return; }
};

}  // namespace

// One object plays both roles, so the fleet store and code that asks the locator for the user
// store see the same users map.
struct FakeAlertSession : FleetSessionInterface, UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
  // Returns the first entry of the map, or null when nobody is logged in; with the single user set
  // by AlertWorld the choice is unambiguous.
  std::shared_ptr<User> user() const override {
    for (const auto& [k, v] : users) return v;
    return nullptr;
  }
  std::optional<std::string> userOrgLabel() const override { return "care"; }
  bool isKioskable() const override { return false; }
  bool isKarvoAdmin() const override { return true; }
};

// The scoped scheduler, clock and locator are members, so they are constructed before this body
// runs and destroyed only after the destructor's body.
AlertWorld::AlertWorld(std::string timeZone)
    : clock(std::chrono::sys_days{std::chrono::year{2026} / std::chrono::March / 10} + std::chrono::hours(12)),
      session(std::make_shared<FakeAlertSession>()) {
  previousLogger = Logger::setInstance(&logger);
  // Set before the user and the stores are created, so that anything reading the keys during their
  // construction gets the test addresses.
  SourceKeys::setOverride(
      SourceKeys{.openapi = "https://open.test", .broker = "https://broker.test", .logistic = kLogistic});
  session->users.set(kLogistic, std::make_shared<User>(User::fromJson(base::json::Json{
                                    {"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}, {"username", "u"}})));
  locator.registerSingleton<UserStoreInterface>(session);
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());

  FleetStoreServices s;
  s.session = session;
  s.secureStorage = std::make_shared<NoStorage>();
  s.isLinuxKiosk = [] { return false; };
  s.scheduler = &scheduler;
  s.locator = &locator;
  fleet = std::make_shared<FleetStore>(std::move(s));
  // The same object is registered under its interface and its concrete type, so a lookup by either
  // reaches this store.
  locator.registerSingleton<FleetStoreInterface>(fleet);
  locator.registerSingleton<FleetStore>(fleet);

  filters = std::make_shared<AlertFilterStore>(fleet);
  AlertStoreServices a;
  a.filters = filters;
  a.fleet = fleet;
  a.locator = &locator;
  a.scheduler = &scheduler;
  a.timeZone = std::move(timeZone);
  alerts = std::make_shared<AlertStore>(std::move(a));
}

AlertWorld::~AlertWorld() {
  // Released in the reverse order of construction, since the alert store was given the other two
  // and the filter store was given the fleet.
  alerts.reset();
  filters.reset();
  fleet.reset();
  SourceKeys::setOverride(std::nullopt);
  // The logger is a member and dies after this body, so the global instance must stop pointing to
  // it here.
  Logger::setInstance(previousLogger);
}

std::shared_ptr<ObservableOrganization> AlertWorld::org(const std::string& label, bool migrated) {
  auto o = std::make_shared<ObservableOrganization>();
  o->setOrganizationLabel(label);
  o->setOid(label);
  serveCoreOrganization(*o, kLogistic, migrated, true);
  // Roomsets find their parent in the fleet's list.
  organizations.push_back(o);
  // The whole accumulated list is handed over each time: after org("care") and org("home") it
  // holds both. A repeated label adds a second entry.
  fleet->setOrganizationList(organizations);
  return o;
}

std::shared_ptr<ObservableRoomset> AlertWorld::roomset(ObservableOrganization& o, const std::string& oid,
                                                       std::optional<std::string> label) {
  auto rs = std::make_shared<ObservableRoomset>(fleet);
  rs->setOid(oid);
  rs->setOrganizationLabel(o.organizationLabel());
  serveCoreRoomset(o, rs, kLogistic, oid, std::move(label));
  return rs;
}

// Unlike roomset(), this sets neither the oid nor the organization label on the object; the caller
// does that.
void AlertWorld::serveRoomset(ObservableOrganization& o, const std::shared_ptr<ObservableRoomset>& rs,
                              const std::string& oid, std::optional<std::string> label) {
  serveCoreRoomset(o, rs, kLogistic, oid, std::move(label));
}

std::shared_ptr<ObservableRoom> AlertWorld::room(ObservableOrganization& o, ObservableRoomset* rs,
                                                 const std::string& oid, std::optional<std::int64_t> position,
                                                 std::optional<std::string> label) {
  auto r = std::make_shared<ObservableRoom>(fleet);
  r->setOid(oid);
  serveCoreRoom(o, rs, r, kLogistic, oid, position, std::move(label));
  return r;
}

std::shared_ptr<ObservableOrganization> AlertWorld::careWithWing() {
  auto care = org("care");
  auto wing = roomset(*care, "rsW", "Wing");
  room(*care, wing.get(), "r1", 1);
  room(*care, wing.get(), "r2", 2);
  fleet->setCurrentOrganization(care);
  // Runs the work queued by the organization change before the filters are derived from its rooms.
  settle();
  filters->resetDefaultFilters();
  return care;
}

// The date becomes microseconds since the Unix epoch: 2026-03-10 09:00 UTC gives 1773133200000000.
// An unset time point gives 0.
std::shared_ptr<ObservableAlert> AlertWorld::alert(const A& a) {
  return std::make_shared<ObservableAlert>(AlertInit{
      .apiType = a.api,
      .date =
          wire::DateTime{std::chrono::duration_cast<std::chrono::microseconds>(a.at.time_since_epoch()).count(), true},
      .id = a.id,
      .organizationLabel = a.org,
      .room = a.room,
      .roomset = a.roomset,
      .roomsetOid = a.roomsetOid,
      .type = a.type,
  });
}

// Keeps the list's order, so comparing the result also checks the sorting. Entries must not be
// null.
std::vector<std::string> AlertWorld::ids(const std::vector<std::shared_ptr<ObservableAlert>>& list) const {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a->id());
  return out;
}

}  // namespace ulvi::test
