// What the room details offer (names, care units, spoken-text languages) and its two saves, against the
// loopback server.
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/tevra/presentation/features/kiosk/room_details_dialog/support/room_details_fixture.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_actions.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

namespace tevra::kiosk::details {
namespace {

using base::json::Json;
using tevra::test::Reply;
using Channels = std::vector<std::shared_ptr<ulvi::ObservableNotificationChannel>>;

// Calls the rules and saves directly, with no window. run() drives a returned task to its result.
class RoomDetailsRulesTest : public test::RoomDetailsTest {
 protected:
  std::shared_ptr<ulvi::ObservableNotificationChannel> channel(const std::string& orgLabel, const std::string& lang) {
    auto c = std::make_shared<ulvi::ObservableNotificationChannel>();
    c->updateSourceDTONotificationChannel(coreUrl, Json{{"organizationLabel", orgLabel}, {"preferedLanguage", lang}});
    return c;
  }
  std::shared_ptr<ulvi::usecase::MoveRoomToRoomsetUseCase> move =
      std::make_shared<ulvi::usecase::MoveRoomToRoomsetUseCase>();
};

// The header takes the label, then the user sensor's serial number, then the word "Room". The
// rename field starts empty where the header would say "Room", so that word is not offered as a
// name to save, and the spoken-text hint ends at the oid.
TEST_F(RoomDetailsRulesTest, NamesFallBackInTheirOrder) {
  EXPECT_EQ(headerRoomName(*room), "Room 1");
  EXPECT_EQ(spokenTextHint(*room), "Room 1");
  auto bare = coreRoom("R9");
  EXPECT_EQ(headerRoomName(*bare), "Room");
  EXPECT_EQ(renameSeed(*bare), "");
  EXPECT_EQ(spokenTextHint(*bare), "R9");  // the oid of the record
  auto serialOnly = coreRoom("R8");
  auto record = held(serialOnly);
  // The sensor must be given a value before its serial number can be set through it.
  record.userSensor = ulvicore::Sensor{};
  record.userSensor->serialNumber = "SN-8";
  serialOnly->SourceDTO_Rooms().set(coreUrl, record);
  EXPECT_EQ(headerRoomName(*serialOnly), "SN-8");
  EXPECT_EQ(renameSeed(*serialOnly), "SN-8");
}

TEST_F(RoomDetailsRulesTest, OffersTheOtherCareUnitsButStock) {
  EXPECT_EQ(currentCareUnitLabel(*room), "A");
  // Of "A", "B" and "_stock", the first is the room's own and the last is stock, which leaves "B".
  EXPECT_EQ(availableCareUnits(*room, org.get()), (std::vector<std::string>{"B"}));
  EXPECT_TRUE(availableCareUnits(*room, nullptr).empty());
}

TEST_F(RoomDetailsRulesTest, SpokenTextLanguagesFollowTheOrganizationsChannels) {
  struct Case {
    const char* name;
    Channels channels;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no channel", {}, {"en"}},
      {"French and Dutch, in order", {channel("org", "nl"), channel("org", "fr")}, {"fr", "nl"}},
      {"another organization's", {channel("other", "fr")}, {"en"}},
      {"only German", {channel("org", "de")}, {"en"}},
  };
  // The expected lists follow a fixed language order and not that of the channels: "nl" before
  // "fr" still gives "fr", "nl". A channel of another organization counts as none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spokenTextLanguages(org.get(), &c.channels), c.expected);
  }
  // A null list is not an empty one: null offers all three languages, while an empty list offers
  // only English.
  EXPECT_EQ(spokenTextLanguages(org.get(), nullptr), (std::vector<std::string>{"en", "fr", "nl"}));
  // A language without a name of its own shows its code in capitals.
  EXPECT_EQ(languageName("de"), "DE");
  EXPECT_EQ(languageName("fr"), "Français");
}

// The target is passed by its label, "B", and resolved to the oid RSB for the request.
TEST_F(RoomDetailsRulesTest, AMoveGoesToTheTargetsServerAndRefilesTheRoom) {
  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  auto outcome = run(saveRoomSetChange(room, "B", fleet, move));
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.message, "tevra.room_moved_successfully");
  ASSERT_EQ(roomPosts().size(), 1u);
  EXPECT_TRUE(base::json::jsonEquals(roomPosts()[0], Json::parse(R"({"oid":"R1","roomsetOID":"RSB"})")))
      << roomPosts()[0].dump();
  EXPECT_EQ(currentCareUnitLabel(*room), "B");
}

TEST_F(RoomDetailsRulesTest, AFailedMoveSaysWhyAndLeavesTheRoom) {
  struct Case {
    const char* name;
    std::string label;
    std::function<void()> arrange;
    std::string message;
    // Whether a request is expected at all: a missing target or organization must stop the move
    // before anything is sent.
    bool sent;
  };
  const Case cases[] = {
      {"server error", "B", [&] { roomAnswer = Reply::json(R"({"code":2001})", 500); }, "API returned status 500",
       true},
      {"vanished target", "Gone", [] {}, "tevra.something_went_wrong", false},
      {"no organization", "B", [&] { fleet->current.set(nullptr); }, "tevra.organization_not_found", false},
  };
  server.route("POST", "/core/room", [this](const tevra::test::RecordedRequest&) { return roomAnswer; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that `sent` is judged on this case's requests alone.
    server.clearRequests();
    // The organization comes back before arrange() runs, because the last case takes it away.
    // `roomAnswer` is not restored: it stays at 500 after the first case, which does not matter to
    // the two that send nothing, but a new case that sends must set its own.
    fleet->current.set(org);
    c.arrange();
    auto outcome = run(saveRoomSetChange(room, c.label, fleet, move));
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(!server.requests().empty(), c.sent);
    // The room finds its care unit through the fleet's current organization, so that must be back
    // before the label is read.
    fleet->current.set(org);
    EXPECT_EQ(currentCareUnitLabel(*room), "A");
  }
}

TEST_F(RoomDetailsRulesTest, SpokenTextsSaveThroughTheEdit) {
  auto store = std::make_shared<admin::care_units::EditRoomDialogStore>(
      std::make_shared<ulvi::usecase::UpdateRoomUseCase>(fleet));
  // The save receives only the store and the three texts, so the store must already know which
  // room is edited.
  store->setEditedRoom(room);
  EXPECT_EQ(run(saveSpokenTextOverrides(store, "one", "deux", "een")).message, "tevra.spoken_text_saved_successfully");
  roomAnswer = Reply::json("{}", 500);
  EXPECT_EQ(run(saveSpokenTextOverrides(store, "one", "trois", "een")).message, "tevra.something_went_wrong");
  // The refused "trois" leaves no trace: the text is still the one from the first save.
  EXPECT_EQ(spokenTextOf(*room, "fr"), "deux");
}

TEST_F(RoomDetailsRulesTest, TheLocalSensorSwitchKeepsTheLastError) {
  LocalRoomSensorSwitch sensor;
  // The room is off here, so the switch asks for enabled-on; in the view test, whose constructor
  // sets enableFallDetection, the same switch asks for enabled-off.
  server.route("POST", "/core/room/R1/sensor/settings/enabled-on", Reply::json(R"({"code":2001})", 500));
  EXPECT_FALSE(run(sensor.updateSensorActivation(room)));
  // The loading state must end after a failure too, not only after a success.
  EXPECT_FALSE(sensor.isSensorLoading());
  ASSERT_TRUE(sensor.lastError().has_value());
  EXPECT_FALSE(sensor.lastError()->empty());
  server.route("POST", "/core/room/R1/sensor/settings/enabled-on", Reply::json(R"({"data":true})"));
  EXPECT_TRUE(run(sensor.updateSensorActivation(room)));
  EXPECT_FALSE(sensor.lastError().has_value());  // cleared at the start of each switch
}

}  // namespace
}  // namespace tevra::kiosk::details
