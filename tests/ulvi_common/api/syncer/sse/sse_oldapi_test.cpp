#include "ulvi_common/api/syncer/sse/sse_oldapi.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/api/syncer/sse/event_stream_fixture.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

namespace ulvi::sse::test {
namespace {

using base::json::Json;
using syncer::SSEStatus;

class OldApiSSETest : public EventStreamTest {
 protected:
  void SetUp() override {
    EventStreamTest::SetUp();
    tokens->setUserJWT(openUrl, "open-jwt");
  }
  const openapi::Room& held() const {
    const auto* record = std::get_if<openapi::Room>(r1->SourceDTO_Rooms().get(openUrl));
    if (!record) throw std::runtime_error("no open API record");
    return *record;
  }
  std::size_t tokenRequests() const { return openServer.requestsTo("/short-polling/spsseurl").size(); }
};

TEST_F(OldApiSSETest, TokenThenStreamMergesARoom) {
  serveOpenToken();
  auto sse = makeOpen();
  advance(3000);
  pumpUntil([&] { return !streams.empty(); });
  const auto token = openServer.requestsTo("/short-polling/spsseurl");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(Json::parse(token[0].body),
            (Json{{"fingerprint", ""}, {"organizationLabel", "care"}, {"tool", "tevra-kiosk"}}));
  EXPECT_EQ(token[0].headers.get("Authorization"), "Bearer open-jwt");
  EXPECT_EQ(openServer.requestsTo("/short-polling/spsse/tok-open").size(), 1u);

  // No admissions: the held one stays; an empty authorized list empties it.
  send(R"({"type":"rooms","data":[{"oid":"r1","organizationLabel":"care","label":"Renamed",)"
       R"("authorizedUserOIDList":[]}]})");
  pumpUntil([&] { return held().label == "Renamed"; });
  EXPECT_EQ(held().dashboardPosition, 2);
  EXPECT_TRUE(held().authorizedUserOIDList.empty());
  ASSERT_EQ(held().admissionList.size(), 1u);
  EXPECT_EQ(held().admissionList.front().patientExternalID, "P-1");
  EXPECT_TRUE(r1->ucode().contains(openUrl));
  EXPECT_EQ(logged("tok-open"), 0u);
}

TEST_F(OldApiSSETest, AStreamThatEndsIsReopenedAtOnceOnlyWhenItHeldOrSpoke) {
  struct Case {
    const char* name;
    std::int64_t openFor;
    bool event;
    std::int64_t wait;
  };
  for (const auto& c : {Case{"event", 0, true, 0}, Case{"long", 5000, false, 0}, Case{"dropped", 0, false, 3000}}) {
    SCOPED_TRACE(c.name);
    serveOpenToken();
    auto sse = makeOpen();
    advance(3000);
    pumpUntil([&] { return streams.size() == 1 && sse->sse_status() == SSEStatus::Syncing; });
    if (c.event) {
      send(R"({"type":"idle"})");
      pumpUntil([&] { return sse->received_count() == 1; });
    }
    advance(c.openFor);
    streams[0]->close();
    pumpUntil([&] { return logged("Disconnected from SSE") == 1; });
    if (c.wait > 0) {
      advance(c.wait - 1);
      EXPECT_EQ(logged("Getting SSE token"), 1u);
      advance(1);
    }
    EXPECT_EQ(logged("Getting SSE token"), 2u);
    pumpUntil([&] { return streams.size() == 2; });
    sse.reset();
    finish();
    for (auto& s : streams) s->close();
    streams.clear();
    openServer.clearRequests();
    logger_.clearLogHistory();
  }
}

TEST_F(OldApiSSETest, TokenFailuresRetryByCause) {
  struct Case {
    int status;
    const char* body;
    SSEStatus after;
    std::int64_t retryMs;
  };
  for (const auto& c : {Case{401, "{}", SSEStatus::Error, 10000}, Case{503, "{}", SSEStatus::Disconnected, 5000},
                        Case{200, "{}", SSEStatus::Error, 5000}}) {
    SCOPED_TRACE(c.status);
    tokens->setUserJWT(openUrl, "open-jwt");
    api::Jwt401Cache::instance().clear();
    openServer.route("POST", "/short-polling/spsseurl", tevra::test::Reply::json(c.body, c.status));
    auto sse = makeOpen();
    advance(3000);
    pumpUntil([&] { return tokenRequests() == 1 && !sse->running(); });
    EXPECT_EQ(sse->sse_status(), c.after);
    tokens->setUserJWT(openUrl, "open-jwt");  // a 401 clears it
    api::Jwt401Cache::instance().clear();
    advance(c.retryMs - 1);
    EXPECT_EQ(logged("Getting SSE token"), 1u);
    advance(1);
    EXPECT_EQ(logged("Getting SSE token"), 2u);
    pumpUntil([&] { return tokenRequests() == 2 && !sse->running(); });
    sse.reset();
    finish();
    openServer.clearRequests();
    logger_.clearLogHistory();
  }
}

TEST_F(OldApiSSETest, TheMakersOwnOrganizationOpensNoStream) {
  serveOpenToken();
  care->setOrganizationLabel("karvo");
  auto sse = makeOpen();
  advance(3000);
  advance(3000);
  EXPECT_EQ(logged("Organisation admin détectée (karvo)"), 2u);
  EXPECT_TRUE(openServer.requests().empty());
}

TEST_F(OldApiSSETest, ScopeChangeReconnectsForTheNewOrganizationWithOneRun) {
  serveOpenToken();
  auto sse = makeOpen();
  advance(3000);
  pumpUntil([&] { return streams.size() == 1 && sse->sse_status() == SSEStatus::Syncing; });
  sse->scopeChange();
  pumpUntil([&] { return logged("Disconnected from SSE") == 1; });
  advance(3000);
  pumpUntil([&] { return streams.size() == 2; });
  advance(3000);
  EXPECT_EQ(logged("Getting SSE token"), 2u);
  EXPECT_EQ(tokenRequests(), 2u);
}

TEST_F(OldApiSSETest, UserMessagesFollowTheRules) {
  auto sse = makeOpen();
  auto held = std::make_shared<ObservableUlviUser>();
  held->setOid("u-held");
  held->setId("u-held");
  users->list.push_back(held);
  const bool migrated = care->orgIsMigrated();
  auto user = [](const char* oid, Json extra) {
    Json u{{"oid", oid}, {"organizationLabel", "care"}};
    u.update(extra);
    return Json{{"type", "user"}, {"data", u}}.dump();
  };
  sse->ProcessMessage(user("n1", {{"isNotificationUser", true}}));
  sse->ProcessMessage(user("s1", {{"role", 7}}));
  sse->ProcessMessage(user("o1", {{"organizationLabel", "other"}}));
  EXPECT_EQ(users->list.size(), 1u);
  sse->ProcessMessage(user("u-new", Json::object()));
  if (migrated) {
    EXPECT_EQ(users->list.size(), 1u);
    EXPECT_EQ(logged("because organization is migrated"), 1u);
  } else {
    ASSERT_EQ(users->list.size(), 2u);
    EXPECT_EQ(users->list.peek()[1]->version(), 1);
    sse->ProcessMessage(user("u-new", Json::object()));
    EXPECT_EQ(users->list.peek()[1]->version(), 2);
    sse->ProcessMessage(user("u-new", {{"optLock", 9}}));
    EXPECT_EQ(users->list.peek()[1]->version(), 9);
  }
  // A deleted user goes, whatever its organization.
  sse->ProcessMessage(user("u-held", {{"deleted", true}, {"organizationLabel", "other"}}));
  EXPECT_FALSE(users->list.contains(held));
}

TEST_F(OldApiSSETest, RoomsetMessagesCreateUnknownRoomsetsAndSkipDeletedOnes) {
  auto sse = makeOpen();
  const auto before = care->dtoRoomsets().size();
  sse->ProcessMessage(R"({"type":"roomset","data":{"oid":"rs9","label":"%$%DELETED Old","organizationLabel":"care"}})");
  EXPECT_EQ(care->dtoRoomsets().size(), before);
  sse->ProcessMessage(R"({"type":"roomsets","data":[{"oid":"rs9","label":"East","organizationLabel":"care",)"
                      R"("roomList":[]}]})");
  ASSERT_EQ(care->dtoRoomsets().size(), before + 1);
  const auto& roomset = care->dtoRoomsets().peek().back();
  EXPECT_EQ(roomset->oid(), "rs9");
  const auto* record = std::get_if<openapi::PutRoomsetCreateRequest>(roomset->SourceDTO_Roomset().get(openUrl));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->label, "East");
  EXPECT_TRUE(listed(refsOf(care->SourceDTO_RoomsetRefs(), openUrl), std::string("rs9")));
}

TEST(OldApiMergeRoomTest, AnAlertKeepsItsHandlingOnlyWhenItIsTheSameAlert) {
  const auto stored = openapi::Room::fromJson(Json::parse(R"({"oid":"r1","admissionList":[{"id":10,
    "alert":{"oid":"a1","code":2,"handled":{"username":"nurse"}}}]})"));
  auto merged = [&](const char* alertOid) {
    const auto incoming =
        openapi::Room::fromJson(Json{{"oid", "r1"}, {"admissionList", {{{"id", 10}, {"alert", {{"oid", alertOid}}}}}}});
    return OldApiSSE::MergeRoom(&stored, incoming, "care").admissionList.front().alert;
  };
  const auto same = merged("a1");
  ASSERT_TRUE(same && same->handled);
  EXPECT_EQ(same->code, 2);
  // A new alert must not look handled because the previous one was.
  const auto next = merged("a2");
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->handled);
}

}  // namespace
}  // namespace ulvi::sse::test
