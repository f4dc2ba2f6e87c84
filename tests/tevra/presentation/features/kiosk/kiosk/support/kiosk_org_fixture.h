#pragma once

// An organization for the kiosk's tests, held by a real FleetStore over the fleet test world: care units
// "A" (10 rooms), "B" (6 rooms) and "_hidden" (2 rooms, never shown), the rooms served by the logistic
// instance (the core server) in every look a card can take. The selection of A and B is made explicitly,
// so the grid does not wait on the store's restore of a saved selection.

#include <memory>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"

namespace tevra::kiosk::test {

enum class Look {
  sleeping,  // online, asleep for 45 minutes
  stale,     // online, asleep for 800 minutes: the plain online look, no age
  fall,      // an open fall alert, 3 minutes old
  bedExit,   // an open bed-exit alert
  offline,   // no online value reported
  unknown,   // online value -1 while the front state says asleep
  disabled,  // fall detection switched off
  burst,     // a fall taken in charge whose call burst runs, next call in 2.5 minutes
};

struct KioskOrgWorld : ulvi::test::FleetWorld {
  KioskOrgWorld();

  // Sets the room's record to `look` (the room keeps its label and position).
  void setLook(const ulvi::RoomPtr& room, Look look);
  ulvi::RoomPtr roomNamed(const std::string& label) const;

  std::shared_ptr<ulvi::ObservableOrganization> care;
  ulvi::RoomsetPtr a, b, hidden;
  std::vector<ulvi::RoomPtr> rooms;  // A's, then B's, then _hidden's
  std::vector<Look> looks;           // the look of each of `rooms`
};

}  // namespace tevra::kiosk::test
