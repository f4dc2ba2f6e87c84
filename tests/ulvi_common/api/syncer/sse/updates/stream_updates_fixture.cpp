/*
 * Builds the small fleet that the stream tests start from and lets them read back records, log
 * lines and signals. The constructor creates one organization, one roomset and one room, makes the
 * organization current, and only then starts counting signals and clears the log. Both handlers
 * reach the world through callables that capture it, so it has to stay at one address for as long
 * as they are used.
 */
#include "tests/ulvi_common/api/syncer/sse/updates/stream_updates_fixture.h"

#include <variant>

#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace ulvi::test {

using base::json::Json;

// The second stay and the handled, snoozed alert are there so that tests can see what a merge
// drops and what it keeps.
ulvicore::Room heldRoomRecord() {
  return ulvicore::Room::fromJson(Json::parse(R"({
    "oid": "r1", "label": "Room 1", "dashboardPosition": 4, "version": 7,
    "lastInstalledDate": "2026-03-01T09:00:00.000Z", "lastInstalledByName": "Ann",
    "authorizedUserOIDList": ["u1"],
    "sensor": {"isOnline": 1, "settings": {"enableFallDetection": true, "enableBedExitDetection": true,
                                           "noBedReturnDurationThreshold": 30}},
    "userSensor": {"wanSignal": -40, "serialNumber": "S-1"},
    "admissionList": [{"id": 10, "patientExternalID": "P-1", "stableState": {"code": 3},
                       "alert": {"oid": "a1", "captureOID": "c1", "code": 2,
                                 "handled": {"username": "nurse"}, "snoozed": true}},
                      {"id": 9}]
  })"));
}

// The handlers are built before the body has made anything. That works because their targets are
// functions, which look up the store and the lists when called.
StreamWorld::StreamWorld()
    : core_(StreamSide::Core, kLogistic, streamTargets()), kiosk_(StreamSide::Kiosk, kLogistic, streamTargets()) {
  for (auto c : {"SSE", "SYNCER", "DEBUG"}) logger.setCategoryStatus(c, true);
  previousLogger = Logger::setInstance(&logger);
  logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}, {"username", "u"}});
  store();  // the records made below hold it as their context
  care = org("care");
  wing = roomset(*care, "rs1", "Wing");
  r1 = room(*care, wing.get(), "r1");
  // Replaces whatever record the room was made with, so r1 starts with the full set of fields.
  r1->SourceDTO_Rooms().set(kLogistic, heldRoomRecord());
  store().setOrganizationList({care});
  store().setCurrentOrganization(care);
  settle();
  // Subscribed after settling, so changes made by the setup are not counted as signals.
  inactivity = store().inactivityConfigChanges().listen([this](const auto&) { ++signals; });
  // Log checks then see only lines written after the setup.
  logger.clearLogHistory();
}

// The listener captures this world and the global logger points at one of its members, so both
// ties are cut before the members are destroyed.
StreamWorld::~StreamWorld() {
  inactivity.cancel();
  Logger::setInstance(previousLogger);
}

StreamUpdateTargets StreamWorld::streamTargets() {
  StreamUpdateTargets t;
  t.fleet = [this] {
    store();
    return store_;
  };
  t.alerts = [this] { return alerts; };
  t.users = [this] { return users; };
  t.channels = [this] { return channels; };
  return t;
}

// Returns a copy. A missing record fails the test without stopping it, since an ASSERT cannot be
// used in a function that returns a value, and an empty record is returned instead.
ulvicore::Room StreamWorld::record() const {
  const auto* held = holding<ulvicore::Room>(r1->SourceDTO_Rooms().get(kLogistic));
  EXPECT_NE(held, nullptr);
  return held ? *held : ulvicore::Room{};
}

std::vector<std::string> StreamWorld::lines() const {
  std::vector<std::string> out;
  for (const auto& e : logger.logHistory()) out.push_back(e.error ? e.message + " | " + *e.error : e.message);
  return out;
}

// Compares the whole message text; an entry's separate error text is not part of it.
bool StreamWorld::logged(const std::string& message) const {
  for (const auto& e : logger.logHistory())
    if (e.message == message) return true;
  return false;
}

bool StreamWorld::loggedPrefix(const std::string& prefix) const {
  for (const auto& e : logger.logHistory())
    if (e.message.starts_with(prefix)) return true;
  return false;
}

// Settles first, so that a signal still pending is counted.
int StreamWorld::inactivitySignals() {
  settle();
  return signals;
}

std::shared_ptr<ObservableUlviUser> StreamWorld::user(const std::string& oid, Json record) {
  auto u = std::make_shared<ObservableUlviUser>();
  u->setOid(oid);
  u->setId(oid);
  u->updateSourceDTOUser(kLogistic, std::move(record));
  users->list.push_back(u);
  return u;
}

std::shared_ptr<ObservableNotificationChannel> StreamWorld::channel(Json record) {
  auto c = std::make_shared<ObservableNotificationChannel>();
  c->updateSourceDTONotificationChannel(kLogistic, record);
  channels->list.push_back(c);
  return c;
}

}  // namespace ulvi::test
