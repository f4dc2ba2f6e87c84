/*
 * Builds the world the discovery tests run in: an organization with rooms in differing states, a
 * discovery service wired to fake sources, and helpers that change the session, rooms and
 * organization. The constructor registers the store and the service in the locator and then
 * creates the rooms. The fakes count calls and hold a running flag, so a test sees which sources
 * were switched on without a real scan.
 */
#include "tests/discovery/discovery_fixture.h"

#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"

namespace tevra::services::discovery::test {

using ulvi::test::kLogistic;

base::async::Task<void> FakeSource::initialize() {
  // Counted before the gate, so a test can see a call that is still held. With no gate set, the
  // task completes without waiting.
  ++initializeCalls;
  if (initializeGate) co_await initializeGate->future();
}
base::async::Task<void> FakeSource::startDiscovery() {
  ++starts;
  running = true;
  co_return;
}
void FakeSource::stopDiscovery() { running = false; }
base::async::Task<void> FakeSource::forceCycle() { co_return; }

namespace {
bool userHasRole(const ulvi::test::FakeSession& s, int role) {
  auto u = s.user();
  return u && u->role() && *u->role() == role;
}
}  // namespace

bool SessionRoles::isKarvoAdmin() const { return session->isKarvoAdmin(); }
bool SessionRoles::isAdmin() const { return userHasRole(*session, 4); }
bool SessionRoles::isMedAdmin() const { return userHasRole(*session, 11); }

// Sightings made here share one MAC address, so tests tell them apart by name and serial.
DiscoveredSensor bluetoothSighting(const std::string& deviceName, const std::string& serial) {
  return DiscoveredSensor{
      .id = deviceName,
      .hostname = deviceName,
      .serviceType = "Bluetooth",
      .serial = serial,
      .macAddress = "aa:bb:cc:dd:ee:01",
      .details = {
          {"macAddress", "aa:bb:cc:dd:ee:01"}, {"rssi", -60}, {"source", kSourceBluetooth}, {"serialNumber", serial}}};
}

// Has no serial or MAC address, so the host name, which is also the id, is what identifies the
// sighting.
DiscoveredSensor mdnsSighting(const std::string& hostname) {
  return DiscoveredSensor{.id = hostname,
                          .hostname = hostname,
                          .serviceType = "_ulvi-sensor._tcp.local",
                          .port = 8080,
                          .details = {{"serviceType", "_ulvi-sensor._tcp.local"},
                                      {"port", 8080},
                                      {"hostname", hostname},
                                      {"platform", "linux"},
                                      {"source", kSourceMdns}}};
}

DiscoveryWorld::DiscoveryWorld() {
  store();
  locator.registerSingleton<ulvi::CurrentOrganizationInterface>(store_);
  SensorDiscoveryService::Services s;
  s.networkSource = network;
  s.bluetoothSource = bluetooth;
  // Reports ready at once and counts the waits. It captures `this`, so it must not be called after
  // the world is gone.
  s.waitForAllSyncersReady = [this]() -> base::async::Task<bool> {
    ++syncerWaits;
    co_return true;
  };
  s.scheduler = &scheduler;
  s.locator = &locator;
  service = std::make_shared<SensorDiscoveryService>(std::move(s));
  locator.registerSingleton<SensorDiscoveryService>(service);

  // Before the roomsets: a roomset finds its organization (and so its server generation) in this list.
  addOrganization(care);
  wing = roomset(*care, "rsA", "A");
  spare = roomset(*care, "rsS", "_spare");
  // The rooms cover different states: r2 has no host name, r3 is offline, r7 has a host name equal
  // to its serial, and r4 belongs to the `_spare` roomset.
  r1 = sensorRoom(*care, wing.get(), "r1", "ulvi-r1", "S1", true);
  r2 = sensorRoom(*care, wing.get(), "r2", std::nullopt, "S2", true);
  r3 = sensorRoom(*care, wing.get(), "r3", "ulvi-r3", "S3", false);
  r7 = sensorRoom(*care, wing.get(), "r7", "S7", "S7", true);
  r4 = sensorRoom(*care, spare.get(), "r4", "ulvi-r4", "S4", true);
}

DiscoveryWorld::~DiscoveryWorld() {
  // Nothing may run on after the world: stop the fleet source's timer and the watcher's reaction.
  watcher_.reset();
  service->apiSource().stopDiscovery();
}

std::shared_ptr<ulvi::ObservableRoom> DiscoveryWorld::sensorRoom(ulvi::ObservableOrganization& o,
                                                                 ulvi::ObservableRoomset* rs, const std::string& oid,
                                                                 std::optional<std::string> hostname,
                                                                 std::optional<std::string> serial, bool online) {
  auto r = room(o, rs, oid);
  // Goes into the room's source records, where setOnline reads it back; the host name travels as
  // externalID, and online as 1 or 0.
  r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.label = oid,
                                                     .externalID = hostname,
                                                     .sensor = ulvicore::RoomSensor{.isOnline = online ? 1 : 0},
                                                     .userSensor = ulvicore::Sensor{.serialNumber = serial},
                                                     .oid = oid});
  return r;
}

void DiscoveryWorld::addOrganization(std::shared_ptr<ulvi::ObservableOrganization> o) {
  // Straight into the list: the store's own setter keeps only the logged-in user's organizations.
  using List = base::rx::ObservableList<std::shared_ptr<ulvi::ObservableOrganization>>;
  // The const_cast gets past the read-only accessor, and the action makes reactions run after the
  // change is complete.
  base::rx::runInAction([&] { const_cast<List&>(store().organizationList()).push_back(std::move(o)); });
}

void DiscoveryWorld::setOnline(ulvi::ObservableRoom& room, bool online) {
  // Works on a copy and stores it whole, so the change goes through set. The room needs a record
  // with a sensor, as sensorRoom makes, because both are dereferenced without a test.
  auto record = std::get<ulvicore::Room>(*room.SourceDTO_Rooms().get(kLogistic));
  record.sensor->isOnline = online ? 1 : 0;
  room.SourceDTO_Rooms().set(kLogistic, record);
}

void DiscoveryWorld::logInAs(int role) { logIn({{"oid", "u"}, {"role", role}, {"organizationLabel", "care"}}); }

void DiscoveryWorld::logOut() {
  base::rx::runInAction([&] { session->users.clear(); });
}

void DiscoveryWorld::selectOrganization(std::shared_ptr<ulvi::ObservableOrganization> o) {
  store().setCurrentOrganization(std::move(o));
  settle();
}

DiscoveryWatcher& DiscoveryWorld::watcher() {
  // Created and started on the first call, then reused, so a test can arrange the session before
  // the watcher starts to react.
  if (!watcher_) {
    auto roles = std::make_shared<SessionRoles>();
    roles->session = session;
    watcher_ = std::make_shared<DiscoveryWatcher>(roles, store_, &locator);
    watcher_->start();
  }
  return *watcher_;
}

std::vector<std::string> DiscoveryWorld::keys() const { return service->store()->sensorIds(); }

bool DiscoveryWorld::switchesOn() const {
  return service->apiDiscoveryEnabled() && service->networkDiscoveryEnabled() && service->bluetoothDiscoveryEnabled() &&
         network->running && bluetooth->running && service->apiSource().isRunning();
}

// Not the negation of switchesOn: with only the network source on, both return false. All three
// switches and all three sources have to be off.
bool DiscoveryWorld::switchesOff() const {
  return !service->apiDiscoveryEnabled() && !service->networkDiscoveryEnabled() &&
         !service->bluetoothDiscoveryEnabled() && !network->running && !bluetooth->running &&
         !service->apiSource().isRunning();
}

}  // namespace tevra::services::discovery::test
