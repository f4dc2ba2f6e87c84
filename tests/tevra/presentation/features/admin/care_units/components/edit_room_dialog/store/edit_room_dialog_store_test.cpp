// The room edit and its save against the loopback server.
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/tevra/presentation/features/kiosk/room_details_dialog/support/room_details_fixture.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

namespace tevra::admin::care_units {
namespace {

using base::json::Json;
using tevra::test::Reply;

// Drives the store through edits and saves, then checks the bodies it posts, the label and texts
// the room holds, and the loading and change flags. The store works on the real update use case
// over the fixture's fleet, so a save becomes a request to the fixture's server, whose answer a
// test can replace through roomAnswer. An edit counts only once setEditedRoom has named a room, so
// that call comes first. run then carries a save to its end and gives its result.
class EditRoomDialogStoreTest : public kiosk::details::test::RoomDetailsTest {
 protected:
  EditRoomDialogStore store{std::make_shared<ulvi::usecase::UpdateRoomUseCase>(fleet)};
};

TEST_F(EditRoomDialogStoreTest, WithoutAnEditedRoomNothingIsSetOrSent) {
  store.setRoomName("New");
  store.setSpoketTextFr("deux");
  EXPECT_FALSE(store.hasChanges());
  EXPECT_FALSE(run(store.save()));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(store.isLoading());
}

TEST_F(EditRoomDialogStoreTest, ARenameShowsAtOnceAndSendsTheRoomsOtherValues) {
  store.setEditedRoom(room);
  store.setOriginRoom(room);
  store.setRoomName("Chambre 12");
  EXPECT_TRUE(store.hasChanges());
  // The task is kept instead of being run at once, so the state between the call and the server's
  // answer can be checked.
  auto saving = store.save();
  EXPECT_TRUE(store.isLoading());
  EXPECT_EQ(room->label(), "Chambre 12");  // before the server answered
  EXPECT_TRUE(run(std::move(saving)));
  EXPECT_FALSE(store.isLoading());
  // ASSERT, not EXPECT: the next check indexes the first post, which must exist.
  ASSERT_EQ(roomPosts().size(), 1u);
  // German is never sent; the three texts the room holds go along with the name.
  EXPECT_TRUE(
      base::json::jsonEquals(roomPosts()[0], Json::parse(R"({"oid":"R1","label":"Chambre 12","dashboardPosition":2,
                                            "spokenTextOverride":{"en":"one","fr":"un","nl":"een"}})")))
      << roomPosts()[0].dump();
  EXPECT_FALSE(store.hasChanges());  // the name in force now
}

TEST_F(EditRoomDialogStoreTest, ARefusedRenameBringsThePreviousNameBack) {
  // Both statuses must undo the rename. The second pass reuses the same room, so it also starts
  // from the name the first pass restored.
  for (int status : {500, 404}) {
    SCOPED_TRACE(status);
    roomAnswer = Reply::json(R"({"code":2001})", status);
    store.setEditedRoom(room);
    store.setRoomName("Chambre 12");
    EXPECT_FALSE(run(store.save()));
    EXPECT_EQ(room->label(), "Room 1");
    EXPECT_FALSE(store.isLoading());
  }
}

TEST_F(EditRoomDialogStoreTest, EmptySpokenTextsKeepTheRoomsAndEditsAccumulateUntilTheNextRoom) {
  store.setEditedRoom(room);
  // An empty text means "leave as it is", not "erase": English goes out as the room's "one" and
  // Dutch as "een", while French changes from "un" to "deux".
  store.setSpoketTextEng("");
  store.setSpoketTextFr("deux");
  store.setSpoketTextNl("");
  EXPECT_TRUE(run(store.save()));
  // Posts pile up within a test, so back() is the save just made.
  EXPECT_TRUE(base::json::jsonEquals(roomPosts().back()["spokenTextOverride"],
                                     Json::parse(R"({"en":"one","fr":"deux","nl":"een"})")))
      << roomPosts().back()["spokenTextOverride"].dump();
  EXPECT_EQ(held(room).spokenTextOverride->fr, "deux");
  EXPECT_FALSE(held(room).spokenTextOverride->de.has_value());

  store.setSpoketTextNl("twee");  // the French text set before still goes
  EXPECT_TRUE(run(store.save()));
  EXPECT_TRUE(base::json::jsonEquals(roomPosts().back()["spokenTextOverride"],
                                     Json::parse(R"({"en":"one","fr":"deux","nl":"twee"})")))
      << roomPosts().back()["spokenTextOverride"].dump();

  // Setting the same room object again is enough to start afresh.
  store.setEditedRoom(room);  // a new dialog drops it all
  EXPECT_FALSE(store.hasChanges());
}

}  // namespace
}  // namespace tevra::admin::care_units
