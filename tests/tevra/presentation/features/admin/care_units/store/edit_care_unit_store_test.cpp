// The edit care unit store, headless, over a live care unit of the model fakes and recording fakes of the
// update use cases: the opening order and the local moves, what an order save sends and how the position
// blocker follows it, and how the settings edits build, keep and set back what they send.
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"

namespace tevra::admin::care_units {
namespace {

using ulvi::test::kLogistic;
using ulvi::usecase::RoomsetUpdateData;
using ulvi::usecase::RoomUpdateData;

// One core-server organization with the unit "Aile Nord" and its rooms, and fakes that record what is sent.
struct EditWorld : ulvi::test::ModelWorld {
  // Builds a unit that resolves as live: the organization goes into the fleet, and the unit and
  // its record both name "home". The record starts with weekly reports on, close follow-up off,
  // zone Europe/Brussels and one authorized user. Tests rely on these values when they check what
  // an edit carries along.
  EditWorld() {
    org->setOrganizationLabel("home");
    org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    fleet->orgs.push_back(org);
    unit->setOrganizationLabel("home");
    unit->setOid("rs-nord");
    unit->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "Aile Nord",
                                                               .featureCloseFollowUpEnabled = false,
                                                               .featureWeeklyReportEnabled = true,
                                                               .timezone = "Europe/Brussels",
                                                               .organizationLabel = "home",
                                                               .authorizedUserOIDList = {"u-1"},
                                                               .oid = "rs-nord"});
    // The blocker is static state shared by the whole process, so a window armed by one test would
    // still be seen by the next. It is cleared on entry and again on destruction.
    ulvi::RoomPositionUpdateBlocker::resetForTesting();
  }
  ~EditWorld() { ulvi::RoomPositionUpdateBlocker::resetForTesting(); }

  // Adds a room to the organization and republishes the unit's references. Tests call it before
  // initialize, and the order of the calls is the order of the references, which lets a test make
  // it differ from the dashboard positions.
  RoomPtr room(const std::string& oid, std::optional<std::string> label, std::optional<std::int64_t> position) {
    auto r = std::make_shared<ulvi::ObservableRoom>();
    r->setOid(oid);
    r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.dashboardPosition = position, .label = label, .oid = oid});
    org->allRooms().push_back(r);
    refs.push_back(oid);
    // set replaces the record, so the whole accumulated list is sent and not just the new oid.
    unit->SourceDTO_RoomRefs().set(kLogistic, refs);
    return r;
  }
  // What the server holds after someone else changed the unit: its record replaced.
  void serverRecord(const std::function<void(ulvicore::Roomset&)>& change) {
    // Works on a copy of the unit's current best record, so fields the callback leaves alone keep
    // their live values. std::get throws if that record is not a Roomset.
    auto record = std::get<ulvicore::Roomset>(*unit->getBest());
    change(record);
    unit->SourceDTO_Roomset().set(kLogistic, record);
  }

  // Creates the store on the first call and returns the same one afterwards. The fakes capture
  // this and read the fields when they are called, so a test can change failingRoom, holdRooms,
  // makerAdmin or settingsAnswers after the store exists.
  EditCareUnitStore& store() {
    if (!store_) {
      EditCareUnitStoreServices s;
      s.updateRoomset = [this](RoomsetUpdateData data) -> base::async::Task<ulvi::ChangeOutcome> {
        sentSettings.push_back(data);
        // An empty queue means success. Setting settingsAnswers to {false} therefore refuses one
        // request, and the following ones succeed again.
        const bool ok = settingsAnswers.empty() ? true : settingsAnswers.front();
        if (!settingsAnswers.empty()) settingsAnswers.pop_front();
        // As the use case does: the live record follows a success.
        if (ok) unit->updateSourceDTORoomset(data.toUlvicoreRequest());
        co_return ok;
      };
      s.updateRoom = [this](RoomUpdateData data) -> base::async::Task<ulvi::ChangeOutcome> {
        // Recorded before any answer is given, so refused and held requests are listed too. Both
        // optionals are dereferenced: a request must carry the room's oid and a position.
        sentPositions.emplace_back(*data.room->oid(), *data.dashboardPosition);
        if (holdRooms) {
          base::async::Completer<bool> answer;
          // The stored completer and the local one must drive the same future: the test answers
          // through heldAnswers while this coroutine waits on its own copy.
          heldAnswers.push_back(answer);
          co_return co_await answer.future();
        }
        // With failingRoom empty no oid matches and all rooms succeed. Unlike the settings fake,
        // this one does not write the new position to the live room; a test that needs it must do
        // so itself.
        co_return failingRoom != *data.room->oid();
      };
      s.isMakerAdmin = [this] { return makerAdmin; };
      s.zoneNames = [] { return std::vector<std::string>{"Europe/Brussels", "Europe/Paris"}; };
      store_ = std::make_unique<EditCareUnitStore>(std::move(s));
    }
    return *store_;
  }
  std::vector<std::string> order() {
    std::vector<std::string> out;
    for (const auto& r : store().localRooms().peek()) out.push_back(*r->oid());
    return out;
  }
  // For operations that finish without waiting. A save started with holdRooms set stays pending,
  // so its test keeps the task and reads it after completing the answers.
  template <class T>
  T run(base::async::Task<T> task) {
    EXPECT_TRUE(task.isReady());
    return task.get();
  }

  std::shared_ptr<ulvi::ObservableOrganization> org = std::make_shared<ulvi::ObservableOrganization>();
  std::shared_ptr<ulvi::ObservableRoomset> unit = std::make_shared<ulvi::ObservableRoomset>();
  std::vector<std::string> refs;
  std::vector<RoomsetUpdateData> sentSettings;
  std::deque<bool> settingsAnswers;
  std::vector<std::pair<std::string, std::int64_t>> sentPositions;
  std::string failingRoom;
  bool holdRooms = false;
  std::vector<base::async::Completer<bool>> heldAnswers;
  bool makerAdmin = false;
  // Declared last so that it is destroyed first, while the vectors and flags its fakes refer to
  // still exist.
  std::unique_ptr<EditCareUnitStore> store_;
};

TEST(EditCareUnitStoreOrder, OpensInDashboardOrderAndMovesByDropIndex) {
  EditWorld w;
  // Added out of order on purpose: the references read c, a, none, b, so the expected a, b, c can
  // come only from the positions. The room without a position goes last.
  w.room("c", "C", 3);
  w.room("a", "A", 1);
  w.room("none", "Z", std::nullopt);
  w.room("b", "B", 2);
  w.store().initialize(w.unit);
  EXPECT_EQ(w.order(), (std::vector<std::string>{"a", "b", "c", "none"}));
  EXPECT_FALSE(w.store().hasUnsavedPositionChanges());

  // A drop reports the index before the dragged room is taken out.
  struct Case {
    std::size_t from, to;
    std::vector<std::string> order;
  };
  // Moving down shifts the target by one once the room is out: 0 -> 4 takes out a, leaving three
  // rooms, and inserts at 3, the end. 0 -> 2 inserts at 1, before c. Moving up needs no shift, and
  // a source index past the end (9) leaves the list as it was.
  for (const auto& c : std::vector<Case>{{0, 4, {"b", "c", "none", "a"}},
                                         {3, 0, {"none", "a", "b", "c"}},
                                         {0, 2, {"b", "a", "c", "none"}},
                                         {2, 1, {"a", "c", "b", "none"}},
                                         {1, 1, {"a", "b", "c", "none"}},
                                         {9, 0, {"a", "b", "c", "none"}}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(
        [&] {
          std::vector<std::string> out;
          // movedRoom returns a new list and leaves the store's own untouched, so each case starts
          // from a, b, c, none.
          for (const auto& r : movedRoom(w.store().localRooms().peek(), c.from, c.to)) out.push_back(*r->oid());
          return out;
        }(),
        c.order);
  }
  w.store().handleLocalRoomReorder(0, 4);
  EXPECT_EQ(w.order(), (std::vector<std::string>{"b", "c", "none", "a"}));
  EXPECT_TRUE(w.store().hasUnsavedPositionChanges());
  w.store().discardLocalRoomPositions();
  EXPECT_EQ(w.order(), (std::vector<std::string>{"a", "b", "c", "none"}));
  EXPECT_FALSE(w.store().hasUnsavedPositionChanges());
}

TEST(EditCareUnitStoreOrder, SortPutsTheUnlabelledRoomFirstAndASortedListSendsNothing) {
  EditWorld w;
  w.room("b", "b", 1);
  w.room("A", "A", 2);
  w.room("c", "c", 3);
  w.room("x", std::nullopt, 4);
  w.store().initialize(w.unit);
  w.store().sortLocalRoomsAlphabetically();
  // x held the last position, 4, and has no label; it comes first because a missing label sorts
  // before the others.
  EXPECT_EQ(w.order(), (std::vector<std::string>{"x", "A", "b", "c"}));
  EXPECT_TRUE(w.store().hasUnsavedPositionChanges());

  EditWorld sorted;
  sorted.room("a", "a", 1);
  sorted.room("b", "b", 2);
  sorted.store().initialize(sorted.unit);
  sorted.store().sortLocalRoomsAlphabetically();
  EXPECT_TRUE(sorted.store().hasUnsavedPositionChanges());  // also when nothing moved
  // The mark alone does not cause a request. Each room's place, counted from 1, already equals its
  // stored position (a is 1, b is 2), so the save succeeds with nothing sent and clears the mark.
  EXPECT_TRUE(sorted.run(sorted.store().saveRoomPositions()));
  EXPECT_TRUE(sorted.sentPositions.empty());
  EXPECT_FALSE(sorted.store().hasUnsavedPositionChanges());
}

TEST(EditCareUnitStoreOrder, ASwapSendsTwoPositionsAndTheBlockerHoldsAfterTheLastAnswer) {
  EditWorld w;
  base::sys::FakeClock clock;
  // Puts the fake clock in place for this scope, so the blocker's window can be crossed by
  // advancing time instead of sleeping.
  base::sys::ScopedClock scoped(clock);
  w.room("a", "A", 1);
  w.room("b", "B", 2);
  w.room("c", "C", 3);
  w.store().initialize(w.unit);
  EXPECT_TRUE(w.run(w.store().saveRoomPositions()));  // nothing to save
  // A save without changes must not arm the blocker, or position updates would be held back for no
  // reason.
  EXPECT_FALSE(ulvi::RoomPositionUpdateBlocker::shouldBlockPositionUpdates());

  // The order becomes b, a, c. Positions count from 1, so b goes from 2 to 1 and a from 1 to 2,
  // while c stays at 3 and is not sent.
  w.store().handleLocalRoomReorder(1, 0);
  w.holdRooms = true;
  auto saving = w.store().saveRoomPositions();
  // The task has run up to its first wait without being driven, and both requests are out before
  // either is answered.
  EXPECT_EQ(w.sentPositions, (std::vector<std::pair<std::string, std::int64_t>>{{"b", 1}, {"a", 2}}));
  EXPECT_TRUE(w.store().isLoading());
  EXPECT_TRUE(ulvi::RoomPositionUpdateBlocker::shouldBlockPositionUpdates());  // armed before the answers

  // The answers take longer than the blocker's window.
  clock.advance(std::chrono::seconds(8));
  EXPECT_FALSE(ulvi::RoomPositionUpdateBlocker::shouldBlockPositionUpdates());
  // Answered in reverse order: the save has to wait for both answers, whichever comes first.
  w.heldAnswers[1].complete(true);
  w.heldAnswers[0].complete(true);
  ASSERT_TRUE(saving.isReady());
  EXPECT_TRUE(saving.get());
  EXPECT_FALSE(w.store().isLoading());
  EXPECT_FALSE(w.store().hasUnsavedPositionChanges());
  // The last answer arms the blocker again, at 8 s on the fake clock. It still holds at 12.9 s and
  // has let go at 13.1 s, which puts the window at about five seconds counted from that answer,
  // not from the sending.
  clock.advance(std::chrono::milliseconds(4900));
  EXPECT_TRUE(ulvi::RoomPositionUpdateBlocker::shouldBlockPositionUpdates());
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(ulvi::RoomPositionUpdateBlocker::shouldBlockPositionUpdates());
}

TEST(EditCareUnitStoreOrder, APartlyFailedSaveKeepsTheMarkAndTheNextSendsOnlyTheFailedRoom) {
  EditWorld w;
  w.room("a", "A", 1);
  w.room("b", "B", 2);
  w.room("c", "C", 3);
  w.store().initialize(w.unit);
  w.store().handleLocalRoomReorder(2, 0);  // c, a, b: three positions change
  w.failingRoom = "a";
  // The server takes the positions that succeed: the fake writes them as the answer's record would.
  EXPECT_FALSE(w.run(w.store().saveRoomPositions()));
  // One refusal does not stop the others: c, a and b are all sent, and the local order stays as
  // the user left it.
  EXPECT_EQ(w.sentPositions.size(), 3u);
  EXPECT_TRUE(w.store().hasUnsavedPositionChanges());
  EXPECT_EQ(w.order(), (std::vector<std::string>{"c", "a", "b"}));

  // Stands in for the sync after the partial success: c becomes 1 and b becomes 3 on the live
  // rooms, while a keeps its old 1. The label is copied over because set replaces the whole
  // record.
  for (const auto& [oid, position] : w.sentPositions) {
    if (oid == w.failingRoom) continue;
    for (const auto& r : w.store().localRooms().peek())
      if (*r->oid() == oid)
        r->SourceDTO_Rooms().set(kLogistic,
                                 ulvicore::Room{.dashboardPosition = position, .label = r->label(), .oid = oid});
  }
  w.sentPositions.clear();
  w.failingRoom.clear();
  EXPECT_TRUE(w.run(w.store().saveRoomPositions()));
  // The second save compares with the live positions again. c and b now match their places, and
  // only a, second in the list but still stored as 1, differs.
  EXPECT_EQ(w.sentPositions, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 2}}));
  EXPECT_FALSE(w.store().hasUnsavedPositionChanges());
}

TEST(EditCareUnitStoreSettings, ARenameSendsTheTrimmedNameWithTheLiveRights) {
  EditWorld w;
  w.store().initialize(w.unit);
  ASSERT_TRUE(w.store().editedRoomset());
  // Another administrator grants a user access after the opening; the sync brings it to the live record.
  w.serverRecord([](ulvicore::Roomset& r) { r.authorizedUserOIDList = {"u-1", "u-2"}; });

  EXPECT_TRUE(w.run(w.store().editRoomsetName("  Aile Nord Est  ")));
  ASSERT_EQ(w.sentSettings.size(), 1u);
  EXPECT_EQ(w.sentSettings[0].label, "Aile Nord Est");
  // The rights come from the live record at the time of sending. Taking them from the copy read at
  // opening would send u-1 alone and withdraw the access just given to u-2.
  EXPECT_EQ(w.sentSettings[0].authorizedUserOIDList, (std::vector<std::string>{"u-1", "u-2"}));
  EXPECT_EQ(w.sentSettings[0].featureWeeklyReportEnabled, true);
  // A success moves the origin to the saved name, which is what makes the same name count as
  // unchanged in the loop below.
  EXPECT_EQ(w.store().originRoomset()->label, "Aile Nord Est");
  EXPECT_FALSE(w.store().isLoading());

  // Blank, unchanged and (for an organization's administrator) stock names send nothing.
  for (const std::string name : {"   ", "Aile Nord Est", " Aile Nord Est\t", "_Stock"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(w.run(w.store().editRoomsetName(name)));
  }
  EXPECT_EQ(w.sentSettings.size(), 1u);
  // nameProblem has three kinds of answer: a key for a problem with a message, an empty string for
  // a name that cannot be saved but needs no message, and no value for a name that can be saved.
  EXPECT_EQ(w.store().nameProblem("_Stock"), "tevra.care_unit_name_stock_prefix");
  EXPECT_EQ(w.store().nameProblem(" Aile Nord Est "), "");
  // The store already exists here, so the role has to be asked for at each check and not kept from
  // the opening.
  w.makerAdmin = true;
  EXPECT_EQ(w.store().nameProblem("_Stock"), std::nullopt);
  EXPECT_TRUE(w.run(w.store().editRoomsetName("_Stock")));
}

TEST(EditCareUnitStoreSettings, ARefusalSetsBackOnlyItsOwnField) {
  EditWorld w;
  w.store().initialize(w.unit);
  // The first edit refused: the zone read at opening comes back.
  w.settingsAnswers = {false};
  EXPECT_FALSE(w.run(w.store().editTimezone("Europe/Paris")));
  // The refused zone did go out; it is the edited copy that returns to the old value, not the
  // request that is held back.
  EXPECT_EQ(w.sentSettings.back().timezone, "Europe/Paris");
  EXPECT_EQ(w.store().editedRoomset()->timezone, "Europe/Brussels");
  EXPECT_FALSE(w.store().isLoading());

  // A rename saved, then a zone refused: the new name stays, the zone comes back.
  EXPECT_TRUE(w.run(w.store().editRoomsetName("Aile Nord Est")));
  EXPECT_TRUE(w.run(w.store().editRoomsetCloseFollowUpEnabled(true)));
  w.settingsAnswers = {false};
  EXPECT_FALSE(w.run(w.store().editTimezone("Europe/Paris")));
  // A request carries the whole set of settings, so the earlier saved name and switch travel with
  // the zone. Setting back the refused zone must not undo them.
  EXPECT_EQ(w.sentSettings.back().label, "Aile Nord Est");
  EXPECT_EQ(w.sentSettings.back().featureCloseFollowUpEnabled, true);
  const auto& edited = *w.store().editedRoomset();
  EXPECT_EQ(edited.label, "Aile Nord Est");
  EXPECT_EQ(edited.featureCloseFollowUpEnabled, true);
  EXPECT_EQ(edited.timezone, "Europe/Brussels");
  // With the zone set back, the edited copy matches the saved values again, so nothing is left
  // pending.
  EXPECT_FALSE(w.store().hasChanges());

  // A refused rename keeps the typed name in the field, to be sent again.
  w.settingsAnswers = {false};
  EXPECT_FALSE(w.run(w.store().editRoomsetName("Aile Nord Ouest")));
  EXPECT_EQ(w.store().editedRoomset()->label, "Aile Nord Ouest");

  // The next edit sends the saved values, not those read at opening.
  EXPECT_TRUE(w.run(w.store().editRoomsetCloseFollowUpAlways(false)));
  // The refused "Aile Nord Ouest" is still in the edited copy, yet an edit of another field does
  // not carry it along: the request is built from the last saved name.
  EXPECT_EQ(w.sentSettings.back().label, "Aile Nord Est");
  EXPECT_EQ(w.sentSettings.back().timezone, "Europe/Brussels");
  EXPECT_EQ(w.sentSettings.back().featureCloseFollowUpAlways, false);
}

TEST(EditCareUnitStoreSettings, AfterResetNothingIsSent) {
  EditWorld w;
  w.room("a", "A", 1);
  // initialize returns a number for this opening. endOpening clears the store only when given the
  // current number, so a panel closing late cannot empty the one that replaced it.
  const int opening = w.store().initialize(w.unit);
  EXPECT_EQ(w.store().timezones().size(), 2u);
  w.store().endOpening(opening - 1);  // an older panel going: this opening stays
  EXPECT_NE(w.store().roomset(), nullptr);
  w.store().endOpening(opening);
  EXPECT_EQ(w.store().roomset(), nullptr);
  EXPECT_TRUE(w.store().localRooms().peek().empty());
  EXPECT_TRUE(w.store().timezones().empty());
  // Without a unit an edit returns false before reaching the use case, so a control that fires
  // late sends nothing.
  EXPECT_FALSE(w.run(w.store().editTimezone("Europe/Paris")));
  EXPECT_FALSE(w.run(w.store().editRoomset()));
  EXPECT_TRUE(w.sentSettings.empty());
}

}  // namespace
}  // namespace tevra::admin::care_units
