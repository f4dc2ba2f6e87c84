// Take in charge, snooze and unsnooze of a room's alert against a loopback server.
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/services/error_display_service.h"

namespace ulvi::usecase {
namespace {

using tevra::test::Reply;

// All three use cases accept the same parameter type, so core() and open() serve each of them. The
// instance type and URL in it decide which server is asked.
class AlertHandlingTest : public test::UseCaseTest {
 protected:
  TakeInChargeAlertUseCaseParams core(std::string oid = "R") {
    return {.roomOid = std::move(oid), .roomApiInstanceType = ApiType::ulvicore, .roomApiInstanceUrl = coreUrl};
  }
  TakeInChargeAlertUseCaseParams open(std::string oid = "R") {
    return {.roomOid = std::move(oid), .roomApiInstanceType = ApiType::openAPI, .roomApiInstanceUrl = openUrl};
  }
  TakeInChargeAlertUseCase takeInCharge;
  SnoozeAlertUseCase snooze;
  UnsnoozeAlertUseCase unsnooze;
};

TEST_F(AlertHandlingTest, TakeInChargeOfACoreRoomSendsTheEmptyNotificationId) {
  // The path carries the room's oid, so a request for another room would not meet this route.
  server.route("POST", "/core/room/R/take-in-charge", Reply::json(R"({"status":200,"data":{"Outcome":true}})"));
  EXPECT_TRUE(run(takeInCharge.execute(core())));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "POST");
  // A core room has no notification id to send, but the key must still be there with an empty
  // value.
  EXPECT_EQ(server.requests()[0].body, R"({"NotificationId":""})");
  // Empty text means that no popup was shown.
  EXPECT_EQ(shownPopup(), "");
}

TEST_F(AlertHandlingTest, AnAcceptedTakeInChargeStaysAcceptedWhateverItsPayload) {
  // 2xx answers whose payload is not a take-in-charge answer: the server accepted all the same.
  for (const char* body : {R"({"status":200,"data":{"Outcome":"yes","BeginHandlingData":[1]}})",
                           R"({"status":200,"data":"taken","message":null})", R"("taken")", "[1,2]"}) {
    // Routing the same path again replaces the previous answer, so each round meets its own body.
    server.route("POST", "/core/room/R/take-in-charge", Reply::json(body));
    EXPECT_TRUE(run(takeInCharge.execute(core()))) << body;
  }
  // An empty 204 and a plain "OK" are not JSON at all; the status alone decides.
  server.route("POST", "/core/room/R/take-in-charge", Reply::text("", 204));
  EXPECT_TRUE(run(takeInCharge.execute(core())));
  server.route("POST", "/core/room/R/take-in-charge", Reply::text("OK"));
  EXPECT_TRUE(run(takeInCharge.execute(core())));
  EXPECT_EQ(shownPopup(), "");
}

TEST_F(AlertHandlingTest, RefusalsShowTheServerCodeOrTheGenericPopup) {
  // The code in the body picks the message: 1013 becomes the expired-token text, although the
  // status is a 403.
  server.route("POST", "/core/room/R/take-in-charge", Reply::json(R"({"code":1013})", 403));
  EXPECT_FALSE(run(takeInCharge.execute(core())));
  EXPECT_EQ(shownPopup(), "auth.error.jwt_expired");

  // This answer has no JSON to take a code from, so the generic message is shown.
  server.route("POST", "/core/room/R/snooze-alert", Reply::text("Bad Gateway", 502));
  EXPECT_FALSE(run(snooze.execute(core())));
  EXPECT_EQ(shownPopup(), "common.error.server");
}

TEST_F(AlertHandlingTest, OpenApiRoomsAreTakenInChargeThereAndNeverSnoozed) {
  server.route("POST", "/open/room/R/take-in-charge", Reply::json("{}"));
  EXPECT_TRUE(run(takeInCharge.execute(open())));
  ASSERT_EQ(server.requests().size(), 1u);
  // The open API gets no body, unlike the core server with its NotificationId.
  EXPECT_EQ(server.requests()[0].body, "");

  // Drops the accepted take-in-charge, so the empty check below speaks for the two snooze calls
  // alone.
  server.clearRequests();
  EXPECT_FALSE(run(snooze.execute(open())));
  EXPECT_FALSE(run(unsnooze.execute(open())));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(shownPopup(), "");  // a skip, not an error
}

TEST_F(AlertHandlingTest, SnoozeAndUnsnoozeOfACoreRoom) {
  server.route("POST", "/core/room/R/snooze-alert", Reply::json(R"({"data":true})"));
  server.route("POST", "/core/room/R/unsnooze-alert", Reply::json(R"({"data":true})"));
  EXPECT_TRUE(run(snooze.execute(core())));
  EXPECT_TRUE(run(unsnooze.execute(core())));
  // Each call sends one request, in call order, and the paths checked below keep the two actions
  // from being mixed up.
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].path, "/core/room/R/snooze-alert");
  EXPECT_EQ(server.requests()[1].path, "/core/room/R/unsnooze-alert");
}

TEST_F(AlertHandlingTest, NoRequestWithoutARoomOrAServer) {
  // Empty or placeholder identifiers and an empty URL: refused up front with the generic popup.
  auto noUrl = core();
  noUrl.roomApiInstanceUrl = "";
  // One case for each reason to refuse: an empty room, the placeholder "wtf", and a valid room
  // without a URL.
  for (const auto& params : {core(""), core("wtf"), noUrl}) {
    // Without the reset, the popup of the previous round would satisfy the check even if this
    // round showed none.
    ErrorDisplayService::popupStore()->reset();
    EXPECT_FALSE(run(takeInCharge.execute(params))) << params.toString();
    EXPECT_EQ(shownPopup(), "common.error.server");
    EXPECT_FALSE(run(snooze.execute(params)));
    EXPECT_FALSE(run(unsnooze.execute(params)));
  }
  // Covers all nine calls of the loop, three use cases for each of three parameter sets.
  EXPECT_TRUE(server.requests().empty());

  // A URL with no client registered under it, and a server that cannot be reached: the exception path.
  auto unknown = core();
  unknown.roomApiInstanceUrl = "http://127.0.0.1:1/none";
  // The loop leaves its popup behind, so it is cleared to make sure the message comes from this
  // call.
  ErrorDisplayService::popupStore()->reset();
  EXPECT_FALSE(run(takeInCharge.execute(unknown)));
  EXPECT_EQ(shownPopup(), "common.error.server");
}

// Pins the text, JSON, equality and hash of the parameters.
TEST(TakeInChargeAlertUseCaseParams, RecordForms) {
  const TakeInChargeAlertUseCaseParams p{
      .roomOid = "r1", .roomApiInstanceType = ApiType::ulvicore, .roomApiInstanceUrl = "https://c"};
  // The text form writes the enum with its type, ApiType.ulvicore, while the JSON below has only
  // the bare name.
  EXPECT_EQ(p.toString(),
            "TakeInChargeAlertUseCaseParams(roomOid: r1, roomApiInstanceType: ApiType.ulvicore, roomApiInstanceUrl: "
            "https://c)");
  EXPECT_EQ(p.toJson().dump(), R"({"roomOid":"r1","roomApiInstanceType":"ulvicore","roomApiInstanceUrl":"https://c"})");
  auto q = p;
  EXPECT_EQ(p, q);
  // Equal values must hash alike. Once a field differs, only inequality is checked, since
  // different values may still share a hash.
  EXPECT_EQ(p.hash(), q.hash());
  q.roomApiInstanceType = ApiType::openAPI;
  EXPECT_NE(p, q);
}

}  // namespace
}  // namespace ulvi::usecase
