#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "base/rx/batch.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"

namespace ulvi::test {
namespace {

using namespace std::chrono;
using Strings = std::vector<std::string>;

Strings values(const base::rx::ObservableSet<std::string>& set) { return set.values(); }
Strings sorted(const base::rx::ObservableSet<std::string>& set) {
  auto out = set.values();
  std::sort(out.begin(), out.end());
  return out;
}
// What a screen shows for room ids.
Strings labels(const AlertFilterStore& filters, const base::rx::ObservableSet<std::string>& ids) {
  Strings out;
  for (const auto& id : ids.values()) out.push_back(filters.roomLabel(id));
  return out;
}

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
  EXPECT_EQ(labels(*w.filters, w.filters->availableRooms()), (Strings{"a1", "a3", "aNone", "b1", "gone"}));
  EXPECT_TRUE(w.filters->selectedRooms().contains(AlertFilterStore::alertRoomIdOf("", "A-wing", "gone")));

  // A partial selection keeps what still exists and does not take the new rooms.
  w.filters->toggleRoom("a1");
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "z", .at = w.clock.now(), .roomset = "b-wing", .room = "b9"})});
  w.scheduler.advance(AlertStore::kFilterSyncDelay);
  const auto b9 = AlertFilterStore::alertRoomIdOf("", "b-wing", "b9");
  EXPECT_TRUE(w.filters->availableRooms().contains(b9));
  EXPECT_FALSE(w.filters->selectedRooms().contains(b9));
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

// A customer's scale, fed as a syncer and an alert fetch may feed it: ten units of 200 rooms whose labels
// repeat in every unit, the rooms in two pages, alerts of every room; whatever comes first, the default filter
// ends holding every room of the selected units and the events list every alert. Rooms are told apart by id:
// the filter counts 2,000 rooms, one unselected leaves its namesakes of the other units, and an alert that
// names its room's oid is that room's whatever its unit and label say.
TEST(AlertFilterStore, TheDefaultRoomFilterHoldsEveryRoomWhateverTheOrderOfArrival) {
  constexpr int kUnits = 10, kPerUnit = 200;
  enum Step { units, firstPage, alerts, secondPage };
  std::array<Step, 4> order{units, firstPage, alerts, secondPage};
  std::sort(order.begin(), order.end());
  do {
    if (std::find(order.begin(), order.end(), firstPage) > std::find(order.begin(), order.end(), secondPage)) continue;
    std::string said;
    for (Step step : order) said += std::string(step == units ? "units " : step == alerts ? "alerts " : "rooms ");
    SCOPED_TRACE(said);

    AlertWorld w;
    auto care = w.org("care");
    w.fleet->setCurrentOrganization(care);
    w.settle();
    std::vector<std::shared_ptr<ObservableRoomset>> roomsets;
    for (int u = 0; u < kUnits; ++u) roomsets.push_back(std::make_shared<ObservableRoomset>(w.fleet));
    for (int u = 0; u < kUnits; ++u) {
      roomsets[u]->setOid("rs" + std::to_string(u));
      roomsets[u]->setOrganizationLabel("care");
    }
    auto unitLabel = [](int u) { return "Unit " + std::to_string(u); };
    auto roomLabel = [](int r) { return "Room " + std::to_string(r + 1); };
    std::vector<std::shared_ptr<ObservableAlert>> fetched;
    for (int u = 0; u < kUnits; ++u)
      for (int r = 0; r < kPerUnit; ++r)
        fetched.push_back(AlertWorld::alert({.id = "a" + std::to_string(u * kPerUnit + r),
                                             .at = w.clock.now() - minutes(u * kPerUnit + r),
                                             .roomset = unitLabel(u),
                                             .room = roomLabel(r),
                                             .roomsetOid = "rs" + std::to_string(u)}));
    auto addRooms = [&](int from, int to) {
      base::rx::action("rooms", [&] {
        for (int u = 0; u < kUnits; ++u)
          for (int r = from; r < to; ++r)
            w.room(*care, roomsets[u].get(), "room-" + std::to_string(u) + "-" + std::to_string(r), r, roomLabel(r));
      });
    };
    for (Step step : order) {
      if (step == units)
        base::rx::action("units", [&] {
          for (int u = 0; u < kUnits; ++u) w.serveRoomset(*care, roomsets[u], "rs" + std::to_string(u), unitLabel(u));
        });
      if (step == firstPage) addRooms(0, 10);
      if (step == secondPage) addRooms(10, kPerUnit);
      if (step == alerts) w.alerts->updateAlertsFromSP(fetched);
      w.scheduler.advance(AlertStore::kFilterSyncDelay);
      w.settle();
    }

    EXPECT_EQ(w.filters->selectedRoomsets().size(), static_cast<std::size_t>(kUnits));
    EXPECT_EQ(w.filters->selectedRooms().size(), static_cast<std::size_t>(kUnits * kPerUnit));
    EXPECT_EQ(sorted(w.filters->selectedRooms()), sorted(w.filters->availableRooms()));
    EXPECT_EQ(w.filters->roomLabel("room-3-5"), "Room 6");
    EXPECT_EQ(w.alerts->filteredAlerts().size(), fetched.size());

    w.filters->toggleRoom("room-3-5");
    w.settle();
    EXPECT_EQ(w.filters->selectedRooms().size(), static_cast<std::size_t>(kUnits * kPerUnit - 1));
    EXPECT_TRUE(w.filters->selectedRooms().contains("room-4-5"));
    EXPECT_EQ(w.alerts->filteredAlerts().size(), fetched.size() - 1);
    // Of unit 4's "Room 6" by its unit and label, of the unselected room by its oid: not listed.
    auto byOid = AlertWorld::alert(
        {.id = "by-oid", .at = w.clock.now(), .roomset = unitLabel(4), .room = roomLabel(5), .roomsetOid = "rs4"});
    byOid->setRoomOid("room-3-5");
    auto byPlace = AlertWorld::alert(
        {.id = "by-place", .at = w.clock.now(), .roomset = unitLabel(4), .room = roomLabel(5), .roomsetOid = "rs4"});
    w.alerts->updateAlertsFromSP({byOid, byPlace});
    w.scheduler.advance(AlertStore::kFilterSyncDelay);
    w.settle();
    Strings listed;
    for (const auto& a : w.alerts->filteredAlerts())
      if (a->id().starts_with("by-")) listed.push_back(a->id());
    EXPECT_EQ(listed, Strings{"by-place"});
    EXPECT_EQ(w.filters->availableRooms().size(), static_cast<std::size_t>(kUnits * kPerUnit));
  } while (std::next_permutation(order.begin(), order.end()));
}

// A room that comes to a selected unit is selected; one of a unit left out is not, and a selection narrowed
// to some rooms keeps its rooms only.
TEST(AlertFilterStore, ARoomThatComesToASelectedUnitIsSelected) {
  AlertWorld w;
  auto care = w.careWithWing();
  auto east = w.roomset(*care, "rsE", "East");
  w.room(*care, east.get(), "e1", 1);
  w.settle();
  w.filters->toggleRoomset("East");  // off
  ASSERT_EQ(values(w.filters->selectedRooms()), (Strings{"r1", "r2"}));

  w.room(*care, nullptr, "r3", 3);
  care->dtoRoomsets().peek()[0]->SourceDTO_RoomRefs().update("https://logistic.test",
                                                             [](auto& refs) { refs.push_back("r3"); });
  w.room(*care, east.get(), "e2", 2);
  w.settle();
  EXPECT_EQ(values(w.filters->selectedRooms()), (Strings{"r1", "r2", "r3"}));

  w.filters->filterRoomOnly("r1");
  w.room(*care, nullptr, "r4", 4);
  care->dtoRoomsets().peek()[0]->SourceDTO_RoomRefs().update("https://logistic.test",
                                                             [](auto& refs) { refs.push_back("r4"); });
  w.settle();
  EXPECT_EQ(values(w.filters->selectedRooms()), Strings{"r1"});
}

// The fleet's units and rooms change together when a merge brings units: the filter follows both at once, every
// unit selected offering and selecting every room, also those known only from alerts.
TEST(AlertFilterStore, TheFilterFollowsTheFleetsUnitsAndRoomsChangingTogether) {
  AlertWorld w;
  auto care = w.careWithWing();
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "a1", .at = w.clock.now(), .roomset = "Wing", .room = "rAlert", .org = "care"})});
  w.scheduler.advance(AlertStore::kFilterSyncDelay);
  w.settle();
  const auto alertOnly = AlertFilterStore::alertRoomIdOf("", "Wing", "rAlert");
  ASSERT_EQ(sorted(w.filters->selectedRooms()), (Strings{alertOnly, "r1", "r2"}));

  // A unit and its rooms in one merge, the fleet's selection following it.
  auto east = [&] {
    base::rx::Batch batch;
    auto rs = w.roomset(*care, "rsE", "East");
    w.room(*care, rs.get(), "e1", 1);
    return rs;
  }();
  w.settle();
  EXPECT_EQ(values(w.filters->availableRoomsets()), (Strings{"Wing", "East"}));
  EXPECT_EQ(sorted(w.filters->selectedRooms()), (Strings{alertOnly, "e1", "r1", "r2"}));
  EXPECT_EQ(sorted(w.filters->selectedRooms()), sorted(w.filters->allRooms()));

  // Then a room comes to each unit in one merge.
  {
    base::rx::Batch batch;
    w.room(*care, east.get(), "e2", 2);
    w.room(*care, nullptr, "r3", 3);
    care->dtoRoomsets().peek()[0]->SourceDTO_RoomRefs().update("https://logistic.test",
                                                               [](auto& refs) { refs.push_back("r3"); });
  }
  w.settle();
  EXPECT_EQ(sorted(w.filters->selectedRooms()), (Strings{alertOnly, "e1", "e2", "r1", "r2", "r3"}));
  EXPECT_EQ(sorted(w.filters->availableRooms()), sorted(w.filters->selectedRooms()));
}

// The snapshot holds each id once and points at it: what it answers must not depend on how it was filed or
// moved. A record oid that is its room's id needs no entry; one that differs finds its room; an oid first filed
// as a room's id keeps naming that room.
TEST(FilterRoomIds, FindsRoomsByOidAndPlaceAfterAMove) {
  auto build = [] {
    FilterRoomIds ids;
    ids.add("r1", "Room 1", {"r1", "r1"}, "rsA", "A-wing");
    ids.add("r2", "Room 1", {"r2", "core-2"}, "rsB", "B-wing");
    ids.add("r3", "Room 3", {"r3", "r1"}, "rsA", "A-wing");
    ids.add("r4", "Room 1", {"r4"}, "rsA", "A-wing");  // a second "Room 1" of A-wing: the first room keeps it
    return ids;
  };
  FilterRoomIds moved(build());
  const FilterRoomIds ids = std::move(moved);
  struct Case {
    const char* oid;
    const char* want;  // nullptr: none
  } oids[] = {{"r1", "r1"}, {"r2", "r2"}, {"core-2", "r2"}, {"r3", "r3"}, {"r4", "r4"}, {"core-9", nullptr}};
  for (const auto& c : oids) {
    SCOPED_TRACE(c.oid);
    const auto* id = ids.idOfRoomOid(c.oid);
    if (!c.want) {
      EXPECT_EQ(id, nullptr);
    } else {
      ASSERT_NE(id, nullptr);
      EXPECT_EQ(*id, c.want);
    }
  }
  ASSERT_NE(ids.idOfPlace("rsB", "B-wing", "Room 1"), nullptr);
  EXPECT_EQ(*ids.idOfPlace("rsB", "B-wing", "Room 1"), "r2");
  EXPECT_EQ(*ids.idOfPlace("", "A-wing", "Room 1"), "r1");
  EXPECT_EQ(*ids.idOfPlace("rs-unknown", "A-wing", "Room 3"), "r3");  // by the unit's label
  EXPECT_EQ(ids.idOfPlace("rsB", "B-wing", "Room 3"), nullptr);
  EXPECT_EQ(ids.labelOf("r2"), "Room 1");
  EXPECT_EQ(ids.labelOf("r9"), "r9");

  EXPECT_TRUE(ids == build());
  FilterRoomIds other = build();
  other.add("r5", "Room 5", {"core-5"}, "rsB", "B-wing");
  EXPECT_FALSE(ids == other);
  FilterRoomIds elsewhere;  // the same rooms, "core-2" naming another room
  elsewhere.add("r1", "Room 1", {"r1", "r1"}, "rsA", "A-wing");
  elsewhere.add("r3", "Room 3", {"r3", "core-2"}, "rsA", "A-wing");
  elsewhere.add("r2", "Room 1", {"r2", "core-2"}, "rsB", "B-wing");
  elsewhere.add("r4", "Room 1", {"r4"}, "rsA", "A-wing");
  EXPECT_FALSE(build() == elsewhere);
}

}  // namespace
}  // namespace ulvi::test
