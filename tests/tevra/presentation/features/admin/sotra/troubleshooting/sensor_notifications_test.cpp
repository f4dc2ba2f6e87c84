// The troubleshooting buckets without GTK: which rooms and stock sensors land in which bucket, the lines'
// texts and actions, and the store's loads (stock per organization, open tickets once, nothing after
// dispose).
#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace tevra::admin::sotra::troubleshooting {
namespace {

using ulvi::AlertType;
using AlertPtr = std::shared_ptr<ulvi::ObservableAlert>;

// Every field has a default, so a test names only what matters to it. Designated initializers must
// follow the declaration order, so moving a field here breaks the calls that name it. roomOid goes
// into the room's record while oid goes onto the model, which lets a room have one without the
// other.
struct RoomSpec {
  std::optional<std::string> roomOid{};
  std::optional<std::string> label{};
  std::optional<std::string> serial{};
  // Optional because an absent code and 0 mean different things: the fixture's fifth room has 0
  // and counts as offline, the seventh has no code and does not.
  std::optional<std::int64_t> isOnline{};
  bool installed = false, oriented = false, calibrated = false;
  std::optional<std::string> oid = std::nullopt;
};

// Builds the model the way the tests need it read: oid is set on the model and the rest travels in
// one record. Fields left out of the spec stay unset in the record instead of becoming empty
// strings.
RoomPtr makeRoom(const RoomSpec& spec) {
  auto room = std::make_shared<ulvi::ObservableRoom>();
  if (spec.oid) room->setOid(*spec.oid);
  ulvicore::Room record;
  record.oid = spec.roomOid;
  record.label = spec.label;
  // The nested sensor is created only when there is a serial, so a spec without one gives a record
  // with no userSensor at all, not one with an empty serial.
  if (spec.serial) {
    record.userSensor.emplace();
    record.userSensor->serialNumber = spec.serial;
  }
  if (spec.isOnline) {
    record.sensor.emplace();
    record.sensor->isOnline = spec.isOnline;
  }
  const ulvi::wire::DateTime day{1'700'000'000'000'000, true};
  // The three dates share one day, so only their presence can tell rooms apart; no bucket result
  // here can come from comparing them.
  if (spec.installed) record.lastInstalledDate = day;
  if (spec.oriented) record.lastOrientedDate = day;
  if (spec.calibrated) record.lastCalibratedDate = day;
  // The spec's label and serial are never set on the model directly, so what label() returns later
  // has to come from this record.
  room->SourceDTO_Rooms().set("/core", record);
  return room;
}

// Here room is the alert's own text, which may hold an identifier or a label, and roomOid is the
// separate identifier, left unset unless a test passes it.
AlertPtr alert(std::string organization, std::optional<std::string> room, AlertType type,
               std::optional<std::string> roomOid = std::nullopt) {
  ulvi::AlertInit init;
  // The counter lives across tests in the same process, so ids are distinct but depend on which
  // tests ran before. Don't assert on a particular id.
  static int next = 0;
  init.id = "A" + std::to_string(++next);
  init.organizationLabel = std::move(organization);
  init.room = std::move(room);
  init.type = type;
  auto made = std::make_shared<ulvi::ObservableAlert>(init);
  made->setRoomOid(std::move(roomOid));
  return made;
}

// Keeps the order and the duplicates of the input, so comparing with a literal list checks both. A
// room without a label shows up as "?" rather than vanishing from the result.
std::vector<std::string> labels(const std::vector<RoomPtr>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r->label().value_or("?"));
  return out;
}

// Uses the kind's numeric value as an index, which holds only while the list has one entry per
// kind in enum order. On an empty list at() throws. The result refers into the list, so a list
// returned by value must not be gone before the reference is used.
const SensorNotification& of(const std::vector<SensorNotification>& all, NotificationKind kind) {
  return all.at(static_cast<int>(kind));
}

class SensorNotificationsTest : public ::testing::Test {
 protected:
  base::async::ManualScheduler scheduler;
  // Declared after scheduler because it is constructed from it; reverse destruction then ends it
  // before the scheduler goes away.
  base::async::ScopedScheduler scoped{scheduler};
  // A small organization: "R1" fell and left its bed, "R2" installed but never oriented (though calibrated),
  // "R3" oriented only, "R4" both, "R5" never installed and offline with code 0, "R6" offline (-1) with a
  // serial carrying spaces, "R7" without any online code and without roomOid.
  std::vector<RoomPtr> rooms{
      makeRoom({.roomOid = "R1",
                .label = "Chambre 1",
                .serial = "S1",
                .isOnline = 1,
                .installed = true,
                .oriented = true,
                .calibrated = true}),
      makeRoom({.roomOid = "R2",
                .label = "Chambre 2",
                .serial = "S2",
                .isOnline = 1,
                .installed = true,
                .calibrated = true}),
      makeRoom(
          {.roomOid = "R3", .label = "Chambre 3", .serial = "S3", .isOnline = 1, .installed = true, .oriented = true}),
      makeRoom({.roomOid = "R4",
                .label = "Chambre 4",
                .serial = "S4",
                .isOnline = 1,
                .installed = true,
                .oriented = true,
                .calibrated = true}),
      makeRoom({.roomOid = "R5", .label = "Chambre 5", .serial = "wtf", .isOnline = 0}),
      makeRoom({.roomOid = "R6",
                .label = "Chambre 6",
                .serial = "  S6 ",
                .isOnline = -1,
                .installed = true,
                .oriented = true,
                .calibrated = true}),
      makeRoom({.label = "Chambre 7", .serial = "S7", .oid = "local-7"}),
  };
};

// Chambre 1 is expected in both buckets, so one room may need reorienting and diagnosing at once,
// yet it appears once in each despite its repeated fall. The last alert falls back to its room
// text, "Chambre 2", which is a label and no roomOid, so it reaches no room and R2 stays out.
TEST_F(SensorNotificationsTest, AlertsSortRoomsIntoReorientAndDiagnose) {
  const std::vector<AlertPtr> alerts{
      alert("horizon", "R1", AlertType::fall), alert("horizon", "R1", AlertType::bedExit),
      alert("horizon", "R1", AlertType::fall),  // a second fall: still once
      alert("horizon", "R4", AlertType::noBedReturn), alert("horizon", "R3", AlertType::longTermMissing),
      alert("horizon", "R4", AlertType::orientationChange),  // already held
      alert("tilleuls", "R2", AlertType::fall),              // another organization
      alert("horizon", std::nullopt, AlertType::fall),       // no room
      alert("horizon", "", AlertType::bedExit),              // empty room
      alert("horizon", "R2", AlertType::unknown),            // unknown type
      alert("horizon", "R99", AlertType::fall),              // no such room
      // A core alert: the room's label in `room`, its identifier beside it.
      alert("horizon", "Chambre 6", AlertType::longTermMissing, "R6"),
      alert("horizon", "Chambre 2", AlertType::orientationChange, ""),  // an empty identifier: by `room`
  };
  const auto all = gatherNotifications("horizon", rooms, alerts, {}, {});
  // An assertion that stops the test, since the loop and of() below index up to 6.
  ASSERT_EQ(all.size(), 7u);
  // Pins the order that of() depends on: the entry at position i has kind i.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<int>(all[i].kind), i);
  EXPECT_EQ(labels(of(all, NotificationKind::reorientationRequired).rooms),
            (std::vector<std::string>{"Chambre 1", "Chambre 4"}));
  EXPECT_EQ(labels(of(all, NotificationKind::diagnosisRequired).rooms),
            (std::vector<std::string>{"Chambre 1", "Chambre 3", "Chambre 6"}));
}

// Rooms 1, 4 and 6 have all three dates and wait for nothing; rooms 5 and 7 were never installed
// and so wait for neither step. Room 6 still counts as offline, as that bucket looks at the online
// code and not at the dates.
TEST_F(SensorNotificationsTest, OrientationCalibrationAndOfflineFollowTheRoomsFields) {
  const auto all = gatherNotifications("horizon", rooms, {}, {}, {});
  // Installed, never oriented: waiting for orientation only, even though calibrated.
  EXPECT_EQ(labels(of(all, NotificationKind::orientationPending).rooms), (std::vector<std::string>{"Chambre 2"}));
  // Calibration comes after orientation: room 3 is installed and oriented but lacks the
  // calibration date.
  EXPECT_EQ(labels(of(all, NotificationKind::calibrationPending).rooms), (std::vector<std::string>{"Chambre 3"}));
  // Any known code but 1 is offline here (0 too); an absent code is not.
  EXPECT_EQ(labels(of(all, NotificationKind::realOffline).rooms), (std::vector<std::string>{"Chambre 5", "Chambre 6"}));
  // Without open tickets the ticket bucket is empty; without stock the to-install one too.
  EXPECT_EQ(of(all, NotificationKind::withOpenTicket).count(), 0u);
  // Rooms 5 and 7 have no installation date and still don't count here, because this bucket is fed
  // by stock and not by rooms.
  EXPECT_EQ(of(all, NotificationKind::newInstallation).count(), 0u);
}

TEST_F(SensorNotificationsTest, OpenTicketsMatchTrimmedSerialsAndKeyByRoomOidElseOid) {
  // Four tickets, two matches: "S6" meets the stored "  S6 " once that is trimmed, and "S7"
  // matches as is. "S9" belongs to no room, and "wtf" is left out although room 5 carries that
  // very serial.
  const OpenTicketsBySerial tickets{{"S6", {4101, "[S6] hors ligne"}},
                                    {"S7", {4102, "[S7] chute"}},
                                    {"wtf", {4103, "[wtf] ?"}},
                                    {"S9", {4104, "[S9] elsewhere"}}};
  const auto all = gatherNotifications("horizon", rooms, {}, {}, tickets);
  const auto& bucket = of(all, NotificationKind::withOpenTicket);
  EXPECT_EQ(labels(bucket.rooms), (std::vector<std::string>{"Chambre 6", "Chambre 7"}));
  ASSERT_EQ(bucket.ticketRefs.size(), 2u);
  // Keys are the room's roomOid where it has one, here "R6". Room 7 has none, so its model's oid,
  // "local-7", takes over; lineAction has to look up by the same rule.
  EXPECT_EQ(bucket.ticketRefs.at("R6").id, 4101);
  EXPECT_EQ(bucket.ticketRefs.at("local-7").id, 4102);
  // The action opens the ticket's page, through the room's oid when it has no roomOid.
  EXPECT_EQ(lineAction(bucket, rooms[5]).route, "/admin/ticketing/4101");
  EXPECT_EQ(lineAction(bucket, rooms[6]).route, "/admin/ticketing/4102");
  // A room of the bucket without a ticket entry has nothing to open.
  EXPECT_EQ(lineAction(bucket, rooms[0]).kind, LineActionKind::none);
}

// The accepted form is a leading underscore, "to", at most one separator (space, underscore,
// hyphen or tab) and "install" at the very end, in any letter case. Two spaces, trailing words or
// a missing underscore rule a label out.
TEST(SensorNotificationsRules, ToInstallStockUnitsByTheLoosePattern) {
  struct Case {
    std::string label;
    bool feeds;
  };
  std::vector<StockRoomsetDto> units;
  const std::vector<Case> cases{{"_To Install", true},   {"_to_install", true},  {"_TO-INSTALL", true},
                                {"_toinstall", true},    {"_to\tinstall", true}, {"_to install now", false},
                                {"_to  install", false}, {"_Stock", false},      {"to install", false}};
  // The case's index goes into the sensor's oid, so a mismatch such as a missing "S3" points
  // straight to the fourth label.
  for (std::size_t i = 0; i < cases.size(); ++i)
    units.push_back({"U" + std::to_string(i), cases[i].label, {{"S" + std::to_string(i), "x", std::nullopt, {}}}});
  const auto all = gatherNotifications("horizon", {}, {}, units, {});
  const auto& bucket = of(all, NotificationKind::newInstallation);
  // Both lists are filled in case order, S0 to S4, so the comparison also checks that units keep
  // their order.
  std::vector<std::string> got, want;
  for (const auto& s : bucket.stockSensors) got.push_back(s.oid);
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].feeds) want.push_back("S" + std::to_string(i));
  EXPECT_EQ(got, want);
  EXPECT_TRUE(bucket.rooms.empty());
  EXPECT_EQ(bucket.count(), want.size());
  // A stock sensor's line goes to the sensors screen.
  EXPECT_EQ(lineAction(bucket, nullptr), (LineAction{LineActionKind::navigate, nullptr, "/admin/sotra/sensors"}));
}

TEST(SensorNotificationsRules, LineTextsCountLabelsAndActions) {
  EXPECT_EQ(roomLineText(*makeRoom({.label = "Chambre 1", .serial = "S1"})), (LineText{"Chambre 1", "S1"}));
  // A label equal to the serial would print the same text twice, so the second part is dropped.
  EXPECT_EQ(roomLineText(*makeRoom({.label = "S1", .serial = "S1"})), (LineText{"S1", std::nullopt}));
  // With no label the serial serves as the title, and here it stays in the second part too, unlike
  // the case above.
  EXPECT_EQ(roomLineText(*makeRoom({.serial = "S1"})), (LineText{"S1", "S1"}));
  EXPECT_EQ(roomLineText(*makeRoom({})), (LineText{"—", std::nullopt}));
  // A room with no record of its own: its model's placeholder is not shown as a name or serial.
  EXPECT_EQ(roomLineText(*std::make_shared<ulvi::ObservableRoom>()), (LineText{"—", std::nullopt}));
  // The fourth field is the last resort for the title and never fills the second part, which takes
  // the serial only.
  EXPECT_EQ(stockLineText({"o", std::nullopt, std::nullopt, "ulvi-42"}), (LineText{"ulvi-42", std::nullopt}));
  // An empty label counts as missing, so the serial becomes the title.
  EXPECT_EQ(stockLineText({"o", "", "S9", {}}), (LineText{"S9", "S9"}));
  EXPECT_EQ(stockLineText({"o", {}, {}, {}}), (LineText{"—", std::nullopt}));

  // Zero takes the singular key along with one; the plural starts at two.
  EXPECT_EQ(countLabelKey(0), "sotra.overview.sensors.label.one");
  EXPECT_EQ(countLabelKey(1), "sotra.overview.sensors.label.one");
  EXPECT_EQ(countLabelKey(2), "sotra.overview.sensors.label");
  EXPECT_EQ(toString(NotificationKind::realOffline), "_NotificationKind.realOffline");

  const auto room = makeRoom({.roomOid = "R1"});
  // Builds a notification with nothing but its kind, so the action can depend only on that kind
  // and the room passed in.
  const auto act = [](NotificationKind kind, const RoomPtr& r) {
    return lineAction(SensorNotification{.kind = kind}, r);
  };
  EXPECT_EQ(act(NotificationKind::reorientationRequired, room).kind, LineActionKind::orientationAssistant);
  EXPECT_EQ(act(NotificationKind::orientationPending, room).room, room);
  EXPECT_EQ(act(NotificationKind::diagnosisRequired, room).kind, LineActionKind::sensorEditPanel);
  EXPECT_EQ(act(NotificationKind::calibrationPending, room).kind, LineActionKind::sensorEditPanel);
  // Actions that work on a room need one; a null room gives none instead of a panel without a
  // subject.
  EXPECT_EQ(act(NotificationKind::calibrationPending, nullptr).kind, LineActionKind::none);
  EXPECT_EQ(act(NotificationKind::realOffline, room).route, "/admin/sotra/sensors?filter=offline");
}

class SensorNotificationsStoreTest : public ::testing::Test {
 protected:
  // Runs after all members are initialized, so both objects exist. The organization is in place
  // before make(), so start() already finds one.
  SensorNotificationsStoreTest() {
    organization->setOrganizationLabel("horizon");
    current.set(organization);
  }
  // Creates the store without starting it; each test calls start() itself. The lambdas capture the
  // fixture, which outlives the store held in a test's local variable.
  std::shared_ptr<SensorNotificationsStore> make() {
    SensorNotificationsStore::Services s;
    // Read through the observable on each call. No test tells the store about a change by other
    // means, so this read is how it can follow current.set().
    s.currentOrganization = [this] { return current.get(); };
    s.alerts = [] { return std::vector<AlertPtr>{}; };
    // Answers with stock only for the label fetched last, so a bucket fills only after its own
    // organization's load. The one unit is labelled to install and holds one sensor, hence the
    // expected count of 1.
    s.stockEntriesFor = [this](const std::string& label) {
      return stock.get() == label ? std::vector<StockRoomsetDto>{{"U", "_To Install", {{"S1", "x", "S1", {}}}}}
                                  : std::vector<StockRoomsetDto>{};
    };
    // Returns a future that stays pending until the test completes it, which lets a test look at
    // the store before, during and after the load.
    s.loadOpenTickets = [this] {
      ++ticketLoads;
      return tickets.future();
    };
    // The label is taken by value so that the coroutine owns it, whenever its body runs.
    s.fetchStockForOrg = [this](std::string label) -> base::async::Task<void> {
      fetched.push_back(label);
      stock.set(label);
      co_return;
    };
    return SensorNotificationsStore::create(std::move(s));
  }
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::shared_ptr<ulvi::ObservableOrganization> organization = std::make_shared<ulvi::ObservableOrganization>();
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr};
  base::rx::Observable<std::string> stock{std::string()};
  base::async::Completer<OpenTicketsBySerial> tickets;
  std::vector<std::string> fetched;
  int ticketLoads = 0;
};

TEST_F(SensorNotificationsStoreTest, LoadsStockPerOrganizationAndTicketsOnce) {
  auto store = make();
  store->start();
  // Checked without running the scheduler: the first stock load is expected to happen within
  // start().
  EXPECT_EQ(fetched, (std::vector<std::string>{"horizon"}));
  EXPECT_EQ(of(store->notifications(), NotificationKind::newInstallation).count(), 1u);
  EXPECT_FALSE(store->openTicketsBySerial().has_value());

  // A change of organization loads its stock; no organization loads nothing and shows no bucket.
  auto other = std::make_shared<ulvi::ObservableOrganization>();
  other->setOrganizationLabel("tilleuls");
  current.set(other);
  current.set(nullptr);
  // Still two entries after current became null, so the null organization triggered no fetch.
  EXPECT_EQ(fetched, (std::vector<std::string>{"horizon", "tilleuls"}));
  EXPECT_TRUE(store->notifications().empty());
  EXPECT_FALSE(store->hasOrganization());
  current.set(organization);
  // The last entry was "tilleuls", so seeing "horizon" here proves a new fetch: coming back to an
  // organization loads its stock again.
  EXPECT_EQ(fetched.back(), "horizon");

  tickets.complete(OpenTicketsBySerial{{"S1", {7, "x"}}});
  // Gives the store's continuation its turn; completing the future alone is not relied on to
  // deliver the answer.
  scheduler.runUntilIdle();
  ASSERT_TRUE(store->openTicketsBySerial().has_value());
  EXPECT_EQ(store->openTicketsBySerial()->at("S1").id, 7);
  EXPECT_EQ(ticketLoads, 1);  // not reloaded on the organization's changes
}

TEST_F(SensorNotificationsStoreTest, AfterDisposeNothingLoadsAndALateTicketAnswerIsDropped) {
  auto store = make();
  store->start();
  store->dispose();
  // Goes through null first so that both calls really change the value. The single fetch counted
  // below is the one from start().
  current.set(nullptr);
  current.set(organization);
  EXPECT_EQ(fetched.size(), 1u);
  tickets.complete(OpenTicketsBySerial{{"S1", {7, "x"}}});
  scheduler.runUntilIdle();
  EXPECT_FALSE(store->openTicketsBySerial().has_value());
}

// An empty optional means no answer yet, an empty map means the load is over with nothing to show.
// A failure ends in the second state, so it doesn't look like an endless load.
TEST_F(SensorNotificationsStoreTest, AFailedTicketLoadLeavesTheBucketEmpty) {
  auto store = make();
  store->start();
  tickets.completeError(std::make_exception_ptr(std::runtime_error("network")));
  scheduler.runUntilIdle();
  // Must stop the test on failure, because the next line dereferences the optional.
  ASSERT_TRUE(store->openTicketsBySerial().has_value());
  EXPECT_TRUE(store->openTicketsBySerial()->empty());
}

}  // namespace
}  // namespace tevra::admin::sotra::troubleshooting
