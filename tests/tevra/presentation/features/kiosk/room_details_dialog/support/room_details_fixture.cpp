/*
 * Builds the world that the room details tests share: a small organization on the loopback server
 * and one room with a full record. The constructor registers the room context and the detection
 * settings use case with the locator, then creates the organization, its units and the room, and
 * last opens the POST route. held() and roomPosts() let a test read back the room's record and
 * what was sent.
 */
#include "tests/tevra/presentation/features/kiosk/room_details_dialog/support/room_details_fixture.h"

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"

namespace tevra::kiosk::details::test {

struct RoomDetailsTest::Context : ulvi::RoomContextInterface {
  std::shared_ptr<ulvi::usecase::test::TestFleet> fleet;
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override {
    return fleet->currentOrganization();
  }
  ulvi::wire::DateTime currentMinute() const override { return {}; }
};

RoomDetailsTest::RoomDetailsTest() : context_(std::make_shared<Context>()) {
  context_->fleet = fleet;
  locator.registerSingleton<ulvi::RoomContextInterface>(context_);
  locator.registerSingleton<ulvi::UpdateDetectionSettingsUseCaseInterface>(
      std::make_shared<ulvi::usecase::UpdateDetectionSettingsUseCase>());
  org = coreOrg("org");
  unitA = roomsetOf(org, "RSA", "A");
  unitB = roomsetOf(org, "RSB", "B");
  stock = roomsetOf(org, "RSS", "_stock");
  room = roomIn(org, unitA, "R1");
  auto record = held(room);
  record.label = "Room 1";
  record.dashboardPosition = 2;
  record.spokenTextOverride = ulvicore::MultilingualText{};
  record.spokenTextOverride->en = "one";
  record.spokenTextOverride->fr = "un";
  record.spokenTextOverride->nl = "een";
  record.spokenTextOverride->de = "eins";
  room->SourceDTO_Rooms().set(coreUrl, record);
  // The answer is read when a request arrives, not when the route is set, so a test can change
  // `roomAnswer` between two saves.
  server.route("POST", "/core/room", [this](const tevra::test::RecordedRequest&) { return roomAnswer; });
}

// The room must already have a record of this type under `coreUrl`. The reference points into what
// the room holds, so copy it before changing and setting it.
const ulvicore::Room& RoomDetailsTest::held(const std::shared_ptr<ulvi::ObservableRoom>& r) const {
  return std::get<ulvicore::Room>(*r->SourceDTO_Rooms().get(coreUrl));
}

std::vector<base::json::Json> RoomDetailsTest::roomPosts() const {
  std::vector<base::json::Json> out;
  for (const auto& request : server.requestsTo("/core/room")) out.push_back(base::json::Json::parse(request.body));
  return out;
}

}  // namespace tevra::kiosk::details::test
