// The core room merge, one table through the short poll's and the event streams' entry points: the rules are
// one function, and the rows say where the three senders differ (an alert's calls, the kiosk's admissions).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"

namespace ulvi::syncer::test {
namespace {

using ulvicore::Admission;
using ulvicore::Alert;
using ulvicore::Room;

// The entry points a row is run through. Both streams go into the same StreamUpdates::MergeRoom
// and differ by the side they pass, so a check that branches on the path shows a rule that depends
// on the sender.
enum class Path { poll, coreStream, kioskStream };

// Sends one pair of records through the chosen entry point. `held` may be null, which stands for a
// room not known yet; the kiosk call passes no value where the other two pass "tilleuls".
Room merge(Path path, const Room* held, const Room& incoming) {
  switch (path) {
    case Path::poll:
      return UlvicoreSPFleet::MergeRoom(held, incoming, std::string("tilleuls"));
    case Path::coreStream:
      return sse::StreamUpdates::MergeRoom(held, incoming, sse::StreamSide::Core, std::string("tilleuls"));
    case Path::kioskStream:
      return sse::StreamUpdates::MergeRoom(held, incoming, sse::StreamSide::Kiosk, std::nullopt);
  }
  // Reached only for a value outside the enumerators, since each case above returns.
  return {};
}

// Without an alert argument the member keeps its default, so a row can tell a stay without an
// alert from one whose alert carries only an oid.
Admission stay(std::int64_t id, std::optional<Alert> alert = std::nullopt) {
  Admission a;
  a.id = id;
  if (alert) a.alert = std::move(*alert);
  return a;
}

Alert alert(const char* oid) {
  Alert a;
  a.oid = oid;
  return a;
}

Room room(const char* oid) {
  Room r;
  r.oid = oid;
  return r;
}

// One rule: `make` fills two records that so far have nothing but the same oid, and `check` reads
// the merged one. It is told the path, because some rules give another result on the kiosk or the
// poll.
struct Row {
  const char* name;
  std::function<void(Room& held, Room& incoming)> make;
  // What each path gives, as a check on the merged record.
  std::function<void(Path, const Room&)> check;
};

const char* pathName(Path p) { return p == Path::poll ? "poll" : p == Path::coreStream ? "core stream" : "kiosk"; }

const Row kRows[] = {
    {"a member the incoming record leaves out is the held one; one it carries wins, false included",
     [](Room& held, Room& incoming) {
       held.label = "Chambre 202";
       held.lastInstalledByName = "Installer";
       // The merge has to go down into the settings: fall detection (true) is only in the held
       // record, bed exit is true there and false in the incoming one. The result is true and
       // false; replacing the sensor whole would lose the first, and reading false as absent would
       // keep the second at true.
       held.sensor = ulvicore::RoomSensor{
           .settings = ulvicore::RoomSensorSettings{.enableFallDetection = true, .enableBedExitDetection = true}};
       incoming.sensor =
           ulvicore::RoomSensor{.settings = ulvicore::RoomSensorSettings{.enableBedExitDetection = false}};
       held.userSensor = ulvicore::Sensor{.serialNumber = "SOT-1"};
     },
     [](Path, const Room& out) {
       EXPECT_EQ(out.label, "Chambre 202");
       EXPECT_EQ(out.lastInstalledByName, "Installer");
       EXPECT_EQ(out.sensor->settings->enableFallDetection, true);
       EXPECT_EQ(out.sensor->settings->enableBedExitDetection, false);
       EXPECT_EQ(out.userSensor->serialNumber, "SOT-1");
     }},
    {"the authorized users are the incoming list, even when empty",
     [](Room& held, Room&) { held.authorizedUserOIDList = {"u1"}; },
     [](Path, const Room& out) { EXPECT_TRUE(out.authorizedUserOIDList.empty()); }},
    {"the same alert keeps its handling; its calls are the poll's own, a stream's left-out ones stay held",
     [](Room& held, Room& incoming) {
       // Stay 7 and alert "a1" are the same on both sides, and only the held alert is handled and
       // snoozed, so whatever the result has of these came from the held record.
       Alert h = alert("a1");
       h.handled = ulvicore::Handled{};
       h.snoozed = true;
       held.admissionList = std::vector<Admission>{stay(7, h)};
       incoming.admissionList = std::vector<Admission>{stay(7, alert("a1"))};
     },
     [](Path path, const Room& out) {
       // A failed ASSERT returns from this lambda, so front() is not reached on an empty list.
       ASSERT_EQ(out.admissionList.size(), 1u);
       const auto& a = *out.admissionList.front().alert;
       if (path == Path::kioskStream) {
         EXPECT_FALSE(a.handled);  // the kiosk's admissions come whole
         return;
       }
       EXPECT_TRUE(a.handled);
       // The poll's alert came without `snoozed`, so it ends unset there; the core stream's merge
       // keeps the held true.
       EXPECT_EQ(a.snoozed, path == Path::poll ? std::nullopt : std::optional<bool>(true));
     }},
    {"another stay is taken as it came",
     [](Room& held, Room& incoming) {
       // The alert oid is "a1" in both records while the stay changes from 7 to 8: an equal alert
       // oid alone must not carry the handling over.
       Alert h = alert("a1");
       h.handled = ulvicore::Handled{};
       held.admissionList = std::vector<Admission>{stay(7, h)};
       incoming.admissionList = std::vector<Admission>{stay(8, alert("a1"))};
     },
     [](Path, const Room& out) {
       ASSERT_EQ(out.admissionList.size(), 1u);
       EXPECT_EQ(out.admissionList.front().id, 8);
       EXPECT_FALSE(out.admissionList.front().alert->handled);
     }},
    {"a record without admission keeps the held one, but on the kiosk",
     [](Room& held, Room&) { held.admissionList = std::vector<Admission>{stay(7)}; },
     [](Path path, const Room& out) { EXPECT_EQ(out.admissionList.size(), path == Path::kioskStream ? 0u : 1u); }},
    {"at most one admission, but on the kiosk",
     [](Room&, Room& incoming) {
       // Only the count is checked below, not which of the two stays is kept.
       incoming.admissionList = std::vector<Admission>{stay(1), stay(2)};
     },
     [](Path path, const Room& out) { EXPECT_EQ(out.admissionList.size(), path == Path::kioskStream ? 2u : 1u); }},
};

TEST(RoomMergeRulesTest, OneTableThroughThePollAndTheStreams) {
  for (const auto& row : kRows)
    for (Path path : {Path::poll, Path::coreStream, Path::kioskStream}) {
      SCOPED_TRACE(std::string(row.name) + " (" + pathName(path) + ")");
      // Built anew for each path, because `make` changes both records and one path's input must
      // not reach the next.
      Room held = room("r1");
      Room incoming = room("r1");
      row.make(held, incoming);
      row.check(path, merge(path, &held, incoming));
    }
}

TEST(RoomMergeRulesTest, WithoutAHeldRecordTheSensorIsStillBuilt) {
  for (Path path : {Path::poll, Path::coreStream, Path::kioskStream}) {
    const Room out = merge(path, nullptr, room("r1"));
    // The sensor is dereferenced on the next line, so its absence has to end the test here.
    ASSERT_TRUE(out.sensor) << pathName(path);
    EXPECT_TRUE(out.sensor->settings) << pathName(path);
    EXPECT_TRUE(out.userSensor) << pathName(path);
  }
}

}  // namespace
}  // namespace ulvi::syncer::test
