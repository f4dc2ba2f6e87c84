#include <gtest/gtest.h>

#include <chrono>

#include "base/rx/batch.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"

namespace ulvi::test {
namespace {

using namespace std::chrono;
using Strings = std::vector<std::string>;

Strings values(const base::rx::ObservableSet<std::string>& set) { return set.values(); }

TEST(AlertFilterStore, WithoutAnOrganizationOnlyTheTwoOpenApiTypesAndNothingToChoose) {
  AlertWorld w;
  EXPECT_EQ(values(w.filters->selectedAlertTypes()), (Strings{"bedExit", "fall"}));
  base::rx::ObservableList<std::shared_ptr<ObservableAlert>> none;
  w.filters->syncWithAlertsAndFleet(none);
  EXPECT_TRUE(w.filters->availableRoomsets().empty());
  EXPECT_TRUE(w.filters->selectedRooms().empty());
  EXPECT_EQ(w.filters->selectedDateOption(), "last_3_months");
  const auto range = w.filters->dateRange();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->end - range->start, seconds(7'776'000));
}

TEST(AlertFilterStore, RoomsAreOrderedByRoomsetLabelThenPositionWithAlertOnlyRoomsAfter) {
  AlertWorld w;
  auto care = w.org("care");
  auto b = w.roomset(*care, "rsb", "b-wing");
  auto a = w.roomset(*care, "rsA", "A-wing");
  w.room(*care, b.get(), "b1", 1);
  w.room(*care, a.get(), "a3", 3);
  w.room(*care, a.get(), "aNone");
  w.room(*care, a.get(), "a1", 1);
  w.fleet->setCurrentOrganization(care);
  w.settle();
  w.filters->resetDefaultFilters();
  EXPECT_EQ(values(w.filters->availableRoomsets()), (Strings{"b-wing", "A-wing"}));
  EXPECT_EQ(values(w.filters->availableRooms()), (Strings{"a1", "a3", "aNone", "b1"}));
  EXPECT_EQ(values(w.filters->selectedRooms()), values(w.filters->availableRooms()));

  // A room known only from an alert of a fleet roomset comes after the fleet's rooms and, since every
  // room was selected, is selected too; an alert of a roomset outside the fleet adds nothing.
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "x", .at = w.clock.now(), .roomset = "A-wing", .room = "gone"}),
       AlertWorld::alert({.id = "y", .at = w.clock.now(), .roomset = "Elsewhere", .room = "far"})});
  w.scheduler.advance(AlertStore::kFilterSyncDelay);
  EXPECT_EQ(values(w.filters->availableRooms()), (Strings{"a1", "a3", "aNone", "b1", "gone"}));
  EXPECT_TRUE(w.filters->selectedRooms().contains("gone"));

  // A partial selection keeps what still exists and does not take the new rooms.
  w.filters->toggleRoom("a1");
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "z", .at = w.clock.now(), .roomset = "b-wing", .room = "b9"})});
  w.settle();
  EXPECT_FALSE(w.filters->selectedRooms().contains("b9"));
  EXPECT_FALSE(w.filters->selectedRooms().contains("a1"));
  EXPECT_TRUE(w.filters->selectedRooms().contains("a3"));
}

TEST(AlertFilterStore, AScreenNarrowsTheFilterAndPutsItBack) {
  AlertWorld w;
  w.careWithWing();
  w.filters->toggleAlertType("fall");
  const auto before = w.filters->currentFilter();
  EXPECT_FALSE(*before.showFall);
  EXPECT_FALSE(*before.showFA);
  EXPECT_TRUE(*before.showBedExit);

  w.filters->saveCurrentFilter();
  w.filters->filterRoomOnly("r2");
  w.filters->setDateRange(DateRange{w.clock.now() - hours(1), w.clock.now()});
  EXPECT_EQ(values(w.filters->selectedRooms()), Strings{"r2"});
  w.filters->popLastFilter();
  EXPECT_EQ(values(w.filters->selectedRooms()), (Strings{"r1", "r2"}));
  EXPECT_FALSE(w.filters->selectedAlertTypes().contains("fall"));
  // The saved range was the default one: it follows the clock again.
  EXPECT_TRUE(w.filters->dateRangeFollowsClock());
  w.filters->popLastFilter();  // empty history: nothing
  EXPECT_TRUE(w.filters->filterHistory().empty());

  // Roomset off removes its rooms; on again re-selects every listed room.
  w.filters->toggleRoomset("Wing");
  EXPECT_TRUE(w.filters->selectedRooms().empty());
  EXPECT_TRUE(w.filters->allRooms().empty());
  w.filters->toggleRoomset("Wing");
  EXPECT_EQ(values(w.filters->selectedRooms()), (Strings{"r1", "r2"}));
}

TEST(AlertFilterStore, TheTypeSelectionFollowsTheOrganizationsMigration) {
  AlertWorld w;
  auto legacy = w.org("legacy", /*migrated=*/false);
  w.fleet->setCurrentOrganization(legacy);
  w.settle();
  EXPECT_EQ(values(w.filters->selectedAlertTypes()), (Strings{"bedExit", "fall"}));
  w.filters->toggleAlertType("fall");
  w.fleet->setCurrentOrganization(w.org("core"));
  w.settle();
  EXPECT_EQ(values(w.filters->selectedAlertTypes()), (Strings{"bedExit", "fall", "longTermMissing", "noBedReturn"}));
  EXPECT_TRUE(w.filters->areAllTypesSelected());
  w.fleet->setCurrentOrganization(legacy);
  w.settle();
  EXPECT_EQ(values(w.filters->selectedAlertTypes()), (Strings{"bedExit", "fall"}));
}

}  // namespace
}  // namespace ulvi::test
