/*
 * Replaces one organization's care units, rooms and alerts with a generated set of a chosen size,
 * and keeps its rooms changing afterwards. parseScale reads the size from text, applyScale builds
 * the data, and the room oids it returns are what pushPostureChanges walks through. Values come
 * from loop counters and the given time, not from random numbers. Rooms are built before alerts,
 * because each alert is placed in one of them.
 */
#include "tests/support/demo/demo_scale.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

namespace {

constexpr std::int64_t kDay = 24 * 60 * kMinute;
// The order matters: it is also the cycle in which pushPostureChanges moves a room.
constexpr Condition kPostures[] = {Condition::sleeping, Condition::walking, Condition::sitting};
constexpr const char* kGivenNames[] = {"Anouk", "Bram", "Céline", "Daan", "Emma", "Femke", "Gilles", "Hugo", "Inès"};
constexpr const char* kFamilyNames[] = {"Janssens", "Wouters", "Mertens", "Willems", "Jacobs", "Leroy", "Simon"};
constexpr int kRoles[] = {2, 2, 2, 3, 4};  // mostly nurses, some doctors and administrators

}  // namespace

std::vector<std::string> applyScale(DemoState& state, const DemoScale& scale) {
  const std::string& org = scale.organizationLabel;
  // The people whose rights the seed narrowed to some care units: their care units are about to go.
  std::vector<std::string> narrowed;
  // Collected before anything is erased, because the rights are rebuilt further down and would no
  // longer show who was narrowed.
  for (const auto& u : state.users)
    if (u.organizationLabel == org && !u.notificationUser && !u.coreRights.empty()) narrowed.push_back(u.oid);
  std::erase_if(state.roomsets, [&](const DemoRoomset& rs) { return rs.organizationLabel == org; });
  std::erase_if(state.rooms, [&](const auto& entry) { return entry.second.organizationLabel == org; });
  std::erase_if(state.alerts, [&](const DemoAlert& a) { return a.organizationLabel == org; });

  std::vector<std::string> oids;
  std::string firstUnit;
  int serial = 0;
  for (int u = 0; u < scale.careUnits; ++u) {
    DemoRoomset rs{state.newOid("rs"), "Unité " + std::to_string(u + 1), org, {}, 1};
    for (int r = 0; r < scale.roomsPerUnit; ++r) {
      DemoRoom room;
      room.oid = state.newOid("room");
      // Unit 2, room 5 becomes 2005. Labels stay distinct up to 1000 rooms per unit; room 1001 of
      // unit 1 would be 2001, the first label of unit 2.
      room.label = "Chambre " + std::to_string((u + 1) * 1000 + r + 1);
      room.roomsetOid = rs.oid;
      room.organizationLabel = org;
      room.position = r;
      room.condition = kPostures[(u + r) % 3];
      char mac[18];
      // The leading 02 marks a locally administered address. The room index is split over two
      // bytes, so r = 258 gives 01:02, and the masks keep each part to two digits, which fills the
      // 18 characters with the terminator.
      std::snprintf(mac, sizeof mac, "02:5b:%02x:%02x:%02x:%02x", u & 0xff, (r >> 8) & 0xff, r & 0xff, serial & 0xff);
      room.macAddress = mac;
      room.serialNumber = "SCALE-" + std::to_string(++serial);
      room.admissionId = 900'000 + serial;
      // Between 1 and 180 minutes ago, so the durations shown differ from room to room.
      room.conditionSince = scale.nowMicros - (serial % 180 + 1) * kMinute;
      // The oid is copied to both lists before the room is moved into the state.
      rs.roomOids.push_back(room.oid);
      oids.push_back(room.oid);
      state.rooms.emplace(room.oid, std::move(room));
    }
    // Taken before rs is moved away; the rights below need to recognize this unit.
    if (firstUnit.empty()) firstUnit = rs.oid;
    state.roomsets.push_back(std::move(rs));
  }

  const std::string domain = "@" + org + ".demo.example";
  for (int i = 0; i < scale.users; ++i) {
    const std::string given = kGivenNames[i % std::size(kGivenNames)];
    // The family name advances once per full round of given names: i = 10 gives Bram Wouters 11.
    // The number keeps people apart once the 63 pairs repeat.
    const std::string family = kFamilyNames[(i / std::size(kGivenNames)) % std::size(kFamilyNames)];
    DemoUser u{state.newOid("user"),
               "personne" + std::to_string(i + 1) + domain,
               given,
               family + " " + std::to_string(i + 1),
               kRoles[i % std::size(kRoles)],
               org,
               1,
               {}};
    state.users.push_back(std::move(u));
  }
  // As seeded: every person on every care unit, those narrowed before on the first one only.
  if (!narrowed.empty()) {
    std::vector<std::string> people;
    for (const auto& u : state.users)
      if (u.organizationLabel == org && !u.notificationUser &&
          std::find(narrowed.begin(), narrowed.end(), u.oid) == narrowed.end())
        people.push_back(u.oid);
    // The first unit's list is left as it is; the others name everybody except the narrowed
    // people. syncCoreRights runs once these lists are complete.
    for (auto& rs : state.roomsets)
      if (rs.organizationLabel == org && rs.oid != firstUnit) rs.personsWithRights = people;
    state.syncCoreRights(org);
  }

  // Without rooms or alerts, the remainder and the division below would be by zero.
  if (!oids.empty() && scale.alerts > 0) {
    static constexpr int kTypes[] = {5, 5, 4, 4, 4, 7, 11};
    const std::int64_t span = 90 * kDay;
    std::vector<DemoAlert> history;
    history.reserve(static_cast<std::size_t>(scale.alerts));
    for (int i = 0; i < scale.alerts; ++i) {
      const DemoRoom& room = state.rooms.at(oids[static_cast<std::size_t>(i * 7919) % oids.size()]);
      DemoAlert a;
      a.id = state.newOid("alert");
      a.roomOid = room.oid;
      a.roomsetOid = room.roomsetOid;
      a.organizationLabel = org;
      a.type = kTypes[i % 7];
      // Evenly spaced, oldest first: 90 alerts over the 90 days are one a day, the last created a
      // day before now.
      a.createdAt = scale.nowMicros - span + span / scale.alerts * i;
      a.handledAt = a.createdAt + (i % 12 + 1) * kMinute;
      a.handledBy = "infirmier@" + org + ".demo.example";
      // Every tenth alert, starting with the first, counts as a false one.
      a.trueAlert = i % 10 != 0;
      a.calls = i % 3 + 1;
      history.push_back(std::move(a));
    }
    state.alerts.insert(state.alerts.end(), std::make_move_iterator(history.begin()),
                        std::make_move_iterator(history.end()));
    // The state also holds other organizations' alerts, so the new ones are merged by time; on
    // equal times the existing alerts stay first.
    std::stable_sort(state.alerts.begin(), state.alerts.end(),
                     [](const DemoAlert& x, const DemoAlert& y) { return x.createdAt < y.createdAt; });
  }
  return oids;
}

// Takes rooms:units:alerts:users, where the later numbers may be left out and then keep the values
// in scale. With 400:8 it sets 8 units of 50 rooms. Rooms that do not divide evenly, as in 10:3,
// are refused, and a refusal leaves scale untouched.
bool parseScale(const std::string& text, DemoScale& scale) {
  int rooms = 0;
  int units = scale.careUnits;
  int alerts = scale.alerts;
  int users = scale.users;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%d:%d:%d:%d%c", &rooms, &units, &alerts, &users, &tail);
  // A fifth conversion means that something follows the fourth number.
  if (n < 1 || n > 4 || rooms <= 0 || units <= 0 || alerts < 0 || users < 0 || rooms % units != 0) return false;
  scale.careUnits = units;
  scale.roomsPerUnit = rooms / units;
  scale.alerts = alerts;
  scale.users = users;
  return true;
}

// The caller keeps the cursor between calls, so successive calls go on round the list. count is
// the number of rooms visited: one that is skipped uses up its turn.
void pushPostureChanges(DemoServer& server, const std::vector<std::string>& rooms, int count, std::size_t* cursor,
                        std::int64_t nowMicros) {
  if (rooms.empty()) return;
  auto& state = server.state();
  for (int i = 0; i < count; ++i) {
    const std::string& oid = rooms[*cursor % rooms.size()];
    ++*cursor;
    DemoRoom* room = state.room(oid);
    // A room in an alert is left alone so that a routine posture change does not replace the
    // alert.
    if (!room || isAlertCondition(room->condition)) continue;
    const auto at = std::find(std::begin(kPostures), std::end(kPostures), room->condition);
    // Sitting, the last entry, wraps to sleeping, and so does a condition outside the table. The
    // end is tested first because at + 1 is not valid there.
    const Condition next = at == std::end(kPostures) || at + 1 == std::end(kPostures) ? kPostures[0] : *(at + 1);
    // Settled before publishing, so that what is sent carries the new posture.
    state.settle(oid, next, nowMicros);
    server.publishRoom(oid);
  }
}

}  // namespace tevra::demo
