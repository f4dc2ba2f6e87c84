/*
 * Builds the kiosk's test organization: the constructor creates the units and rooms, and setLook
 * turns a Look into a complete room record written to the logistic source. Looks are dealt out in
 * a fixed cycle, so a room's label determines its starting look. Times are taken from the current
 * clock when a record is built, so ages count from that moment.
 */
#include "tests/tevra/presentation/features/kiosk/kiosk/support/kiosk_org_fixture.h"

#include <chrono>

#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace tevra::kiosk::test {

namespace {

using FS = ulvicore::FrontState;

ulvi::wire::DateTime minutesAgo(std::int64_t minutes) {
  const auto now = base::sys::Clock::current().now();
  const auto at = now - std::chrono::minutes(minutes);
  return {std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count(), true};
}

// Builds the record from nothing, so no alert or sensor value of an earlier look survives a
// change. The label also serves as the oid.
ulvicore::Room recordOf(const std::string& label, std::int64_t position, Look look) {
  ulvicore::Room r;
  r.label = label;
  r.oid = label;
  r.dashboardPosition = position;
  r.sensor = ulvicore::RoomSensor{};
  // Offline leaves isOnline unset, whereas unknown reports an explicit -1; the two cases must stay
  // distinct.
  if (look != Look::offline) r.sensor->isOnline = look == Look::unknown ? -1 : 1;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = look != Look::disabled};
  r.sensor->settings->enableBedExitDetection = true;
  // A burst room gets the same front state as a sleeping one and differs from it through its alert
  // alone.
  r.frontstate = look == Look::fall ? FS::value_2 : look == Look::bedExit ? FS::value_9 : FS::value_6;
  ulvicore::Admission adm;
  adm.stableState = ulvicore::StableState{.createdAt = minutesAgo(look == Look::stale ? 800 : 45), .code = 6};
  if (look == Look::fall || look == Look::bedExit || look == Look::burst) {
    ulvicore::Alert alert;
    alert.oid = alert.id = "alert-" + label;
    alert.alertType = alert.code = look == Look::bedExit ? 9 : 5;
    alert.createdAt = minutesAgo(3);
    alert.moderation = ulvicore::Moderation{.createdAt = minutesAgo(3), .code = 1, .trueAlert = true};
    if (look == Look::burst) {
      alert.handling = ulvicore::Handling{.createdAt = minutesAgo(1), .code = 1, .username = "carer"};
      const auto next = base::sys::Clock::current().now() + std::chrono::seconds(150);
      alert.nextCallAt = ulvi::wire::DateTime{
          std::chrono::duration_cast<std::chrono::microseconds>(next.time_since_epoch()).count(), true};
      alert.snoozed = false;
    }
    adm.alert = alert;
  }
  r.admissionList = {adm};
  return r;
}

// Taken by room index modulo 8. A's ten rooms use all eight and then sleeping and fall again (108,
// 109); B goes on at index 10, so 200 is bedExit and 205 is unknown; the hidden rooms 900 and 901
// are sleeping and fall.
constexpr Look kOrder[] = {Look::sleeping, Look::fall,  Look::bedExit, Look::offline,
                           Look::disabled, Look::burst, Look::stale,   Look::unknown};

}  // namespace

KioskOrgWorld::KioskOrgWorld() {
  logInKiosk("care");
  store();
  care = org("care");
  a = roomset(*care, "rsA", "A");
  b = roomset(*care, "rsB", "B");
  hidden = roomset(*care, "rsH", "_hidden");
  auto add = [&](ulvi::ObservableRoomset* unit, int count, int first) {
    for (int i = 0; i < count; ++i) {
      const auto label = std::to_string(first + i);
      auto r = room(*care, unit, label, i + 1);
      rooms.push_back(r);
      // The room is already in the list, so size() - 1 is its own index, and the cycle runs on
      // across units instead of restarting.
      looks.push_back(kOrder[(rooms.size() - 1) % std::size(kOrder)]);
      setLook(r, looks.back());
    }
  };
  add(a.get(), 10, 100);
  add(b.get(), 6, 200);
  add(hidden.get(), 2, 900);
  store().setCurrentOrganization(care);
  settle();
  store().selectRoomset(a);
  store().selectRoomset(b);
  settle();
}

void KioskOrgWorld::setLook(const ulvi::RoomPtr& room, Look look) {
  const ulvicore::Room current = std::get<ulvicore::Room>(*room->getBest().room);  // a copy: the answer is a temporary
  room->SourceDTO_Rooms().set(ulvi::test::kLogistic,
                              recordOf(*current.label, current.dashboardPosition.value_or(0), look));
}

// Returns null when no room has the label, so a caller has to check before using the result.
ulvi::RoomPtr KioskOrgWorld::roomNamed(const std::string& label) const {
  for (const auto& r : rooms)
    if (r->label() == label) return r;
  return nullptr;
}

}  // namespace tevra::kiosk::test
