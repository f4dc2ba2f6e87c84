#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"

#include <gtest/gtest.h>

#include "base/async/broadcast.h"
#include "base/rx/reaction.h"
#include "tests/ulvi_common/api/syncer/sse/event_stream_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/utils/api_tracer.h"

namespace ulvi::sse::test {
namespace {

using base::json::Json;
using syncer::SSEStatus;

class UlviCoreSSETest : public EventStreamTest {
 protected:
  void SetUp() override {
    EventStreamTest::SetUp();
    tokens->setUserJWT(coreUrl, "user-jwt");
  }
  std::optional<std::string> heldLabel() const {
    const auto* record = std::get_if<ulvicore::Room>(r1->SourceDTO_Rooms().get(coreUrl));
    return record ? record->label : std::nullopt;
  }
};

TEST_F(UlviCoreSSETest, TokenThenStreamDeliversARoomChange) {
  serveTokens();
  auto sse = makeCore();
  advance(2999);
  EXPECT_EQ(logged("Getting SSE token"), 0u);
  advance(1);
  pumpUntil([&] { return !streams.empty(); });

  const auto token = server.requestsTo("/short-polling/spsseurl");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(Json::parse(token[0].body), (Json{{"fingerprint", ""}, {"organizationLabel", "care"}, {"tool", "tevra"}}));
  EXPECT_EQ(token[0].headers.get("Authorization"), "Bearer user-jwt");
  const auto stream = server.requestsTo("/short-polling/spsse/tok-core");
  ASSERT_EQ(stream.size(), 1u);
  EXPECT_FALSE(stream[0].headers.has("Authorization"));

  send(R"({"type":"room","oid":"r1","organizationLabel":"care","operation":"patch","popt":7,)"
       R"("data":[{"op":"replace","path":"/label","value":"Renamed"}]})");
  pumpUntil([&] { return heldLabel() == "Renamed"; });
  EXPECT_EQ(sse->sse_status(), SSEStatus::Syncing);
  EXPECT_EQ(sse->received_count(), 1);
  // No log line carries the stream token.
  EXPECT_EQ(logged("tok-core"), 0u);
}

// A delivery longer than a slice is applied over several loop turns, in order and each message once; what is
// delivered meanwhile waits behind it, and what is left when the syncer goes is applied before it goes.
TEST_F(UlviCoreSSETest, ALongDeliveryIsAppliedInSlicesInOrder) {
  auto sse = makeCore();
  std::vector<std::string> raws;
  for (int n = 1; n <= 120; ++n)
    raws.push_back(R"({"type":"room","oid":"r1","organizationLabel":"care","operation":"patch","popt":)" +
                   std::to_string(n) + R"(,"data":[{"op":"replace","path":"/label","value":"L)" + std::to_string(n) +
                   R"("}]})");
  std::vector<std::string> labels;  // each label the room took, as its observers saw them
  auto seen = base::rx::reaction([&] { return heldLabel(); },
                                 [&](const std::optional<std::string>& l) { labels.push_back(l.value_or("-")); });
  auto deliver = [&](int from, int to) {
    std::vector<const std::string*> run;
    for (int n = from; n <= to; ++n) run.push_back(&raws[static_cast<std::size_t>(n - 1)]);
    sse->ProcessMessages(run);
  };
  const int slice = static_cast<int>(UlviCoreStreamSyncer::kMessagesPerTurn);
  deliver(1, 70);
  EXPECT_EQ(heldLabel(), "L" + std::to_string(slice));
  EXPECT_EQ(sse->pendingMessages(), static_cast<std::size_t>(70 - slice));
  deliver(71, 75);
  EXPECT_EQ(heldLabel(), "L" + std::to_string(slice));  // behind the rest, not ahead of it
  world->scheduler.runUntilIdle();
  EXPECT_EQ(heldLabel(), "L75");
  EXPECT_EQ(sse->pendingMessages(), 0u);
  // One batch a slice: the observers saw the end of each slice, in order.
  EXPECT_EQ(labels, (std::vector<std::string>{"L" + std::to_string(slice), "L" + std::to_string(2 * slice), "L75"}));
  deliver(76, 120);
  EXPECT_EQ(sse->pendingMessages(), static_cast<std::size_t>(45 - slice));
  sse.reset();
  finish();
  EXPECT_EQ(heldLabel(), "L120");
}

TEST_F(UlviCoreSSETest, RefusedTokenRequestsRetryByCause) {
  struct Case {
    int status;
    SSEStatus after;
    std::int64_t retryMs;
  };
  for (const auto& c : {Case{401, SSEStatus::Error, 10000}, Case{503, SSEStatus::Disconnected, 5000}}) {
    SCOPED_TRACE(c.status);
    server.route("POST", "/short-polling/spsseurl", tevra::test::Reply::json("{}", c.status));
    auto sse = makeCore();
    advance(3000);
    pumpUntil([&] { return logged("Failed to get SSE token - Status: " + std::to_string(c.status)) == 1; });
    EXPECT_EQ(sse->sse_status(), c.after);
    tokens->setUserJWT(coreUrl, "user-jwt");  // a 401 clears it; a new login would bring one
    advance(c.retryMs - 1);
    EXPECT_EQ(logged("Getting SSE token"), 1u);
    advance(1);
    EXPECT_EQ(logged("Getting SSE token"), 2u);
    pumpUntil([&] { return logged("Failed to get SSE token") == 2; });
    sse.reset();
    finish();
    api::Jwt401Cache::instance().clear();
    logger_.clearLogHistory();
  }
}

TEST_F(UlviCoreSSETest, TheMakersOwnOrganizationOpensNoStreamAndChecksEvery3s) {
  serveTokens();
  care->setOrganizationLabel("karvo");
  auto sse = makeCore();
  advance(3000);
  advance(3000);
  advance(3000);
  EXPECT_EQ(logged("Organisation admin détectée (karvo)"), 3u);
  EXPECT_EQ(logged("Getting SSE token"), 0u);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UlviCoreSSETest, ScopeChangeReconnectsThreeSecondsLater) {
  serveTokens();
  auto sse = makeCore();
  advance(3000);
  pumpUntil([&] { return streams.size() == 1 && streams[0]->open(); });
  sse->scopeChange();
  EXPECT_EQ(sse->sse_status(), SSEStatus::Disconnected);
  advance(2999);
  EXPECT_EQ(logged("Getting SSE token"), 1u);
  advance(1);
  pumpUntil([&] { return streams.size() == 2; });
  EXPECT_EQ(requestsTo("/short-polling/spsseurl"), 2u);
  EXPECT_EQ(sse->sse_status(), SSEStatus::Syncing);
}

TEST_F(UlviCoreSSETest, AStreamThatEndsIsReopenedWithANewToken) {
  serveTokens();
  auto sse = makeCore();
  advance(3000);
  pumpUntil([&] { return streams.size() == 1; });
  streams[0]->close();
  pumpUntil([&] { return sse->sse_status() == SSEStatus::Disconnected; });
  advance(3000);
  pumpUntil([&] { return streams.size() == 2; });
  EXPECT_EQ(requestsTo("/short-polling/spsseurl"), 2u);
}

TEST_F(UlviCoreSSETest, LogoutAndDisposeLeaveNothingPending) {
  serveTokens();
  auto sse = makeCore();
  sse->logout();
  EXPECT_EQ(logged("🔌 Connexion SSE UlviCore fermée explicitement"), 1u);
  EXPECT_FALSE(sse->connectTimerArmed());
  advance(6000);
  EXPECT_EQ(logged("Getting SSE token"), 0u);

  sse->scopeChange();
  advance(3000);
  pumpUntil([&] { return streams.size() == 1 && streams[0]->open(); });
  sse->dispose();
  EXPECT_EQ(sse->sse_status(), SSEStatus::Disconnected);
  EXPECT_EQ(sse->client(), nullptr);
  advance(60000);
  EXPECT_EQ(logged("Getting SSE token"), 1u);
}

TEST_F(UlviCoreSSETest, AServerInBackOffIsTriedAgainWhenTheBackOffEnds) {
  int asked = 0;
  auto s = services();
  s.shouldAttemptConnection = [&](const std::string& url) {
    EXPECT_EQ(url, coreUrl);
    ConnectionAttemptDecision d;
    d.shouldAttempt = ++asked > 1;
    d.reason = "In backoff period (4 consecutive errors)";
    if (!d.shouldAttempt) d.retryAfter = std::chrono::milliseconds(7000);
    return d;
  };
  serveTokens();
  auto sse =
      UlviCoreSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens, environment(), s);
  syncer = sse;
  advance(3000);
  EXPECT_EQ(logged("⏸️ SSE connection delayed: In backoff period (4 consecutive errors) - waiting 7.0s"), 1u);
  advance(6999);
  EXPECT_EQ(logged("Getting SSE token"), 0u);
  advance(1);
  EXPECT_EQ(logged("Getting SSE token"), 1u);
  pumpUntil([&] { return streams.size() == 1; });
}

// A wait the back-off imposed ends once the metrics report the server reachable again; on a kiosk it is never
// longer than the fleet poll period, reported or not.
TEST_F(UlviCoreSSETest, AWaitForAServerInBackOffEndsWithItsReturnAndOnAKioskWithinAPeriod) {
  struct Row {
    const char* name;
    std::optional<std::chrono::milliseconds> cap;
    bool reported;
    std::int64_t connectsAfter;  // ms after the first attempt
  };
  const Row rows[] = {
      {"reported reachable", std::nullopt, true, 20'000},
      {"kiosk, not reported", std::chrono::milliseconds(30'000), false, 30'000},
  };
  serveTokens();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool away = true;
    base::async::Broadcast<std::string> reachable(world->scheduler);
    auto s = services();
    s.shouldAttemptConnection = [&](const std::string&) {
      if (!away) return ConnectionAttemptDecision{};
      return ConnectionAttemptDecision{false, "In backoff period (24 consecutive errors)",
                                       std::chrono::milliseconds(590'000)};
    };
    s.listenReachable = [&](auto listener) { return reachable.listen(std::move(listener)); };
    s.gateWaitCap = [cap = row.cap] { return cap; };
    const std::size_t before = logged("Getting SSE token");
    syncer =
        UlviCoreSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens, environment(), s);
    advance(3000);  // the first attempt, held back
    advance(20'000 - 1);
    away = false;
    reachable.add("https://other.example.com");
    advance(0);
    EXPECT_EQ(logged("Getting SSE token"), before);
    if (row.reported) reachable.add(coreUrl + "/short-polling");
    advance(row.connectsAfter - 20'000 + 1);
    EXPECT_EQ(logged("Getting SSE token"), before + 1);
    finish();
  }
}

// The stream does not replay what it missed while it was away: its opening again (not its first) is announced,
// so that the fleet pollers fetch everything at once.
TEST_F(UlviCoreSSETest, AStreamOpenedAgainIsAnnouncedForAFullPoll) {
  std::vector<std::string> announced;
  auto s = services();
  s.streamReconnected = [&](const std::string& url) { announced.push_back(url); };
  serveTokens();
  auto sse =
      UlviCoreSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens, environment(), s);
  syncer = sse;
  advance(3000);
  pumpUntil([&] { return sse->sse_status() == SSEStatus::Syncing && streams.size() == 1; });
  EXPECT_TRUE(announced.empty());
  streams[0]->close();
  pumpUntil([&] { return sse->sse_status() == SSEStatus::Disconnected; });
  advance(3000);
  pumpUntil([&] { return !announced.empty(); });
  EXPECT_EQ(announced, std::vector<std::string>{coreUrl});
}

TEST(MessageKindTest, TypeElseCode) {
  EXPECT_EQ(messageKind(Json{{"type", ""}, {"code", 2}}), "bash");
  EXPECT_EQ(messageKind(Json{{"type", "room"}, {"code", 2}}), "room");
  EXPECT_EQ(messageKind(Json{{"type", nullptr}, {"code", 9}}), "upgrade");
  EXPECT_EQ(messageKind(Json{{"code", 12}}), std::nullopt);
  EXPECT_THROW(messageKind(Json{{"code", "2"}}), std::invalid_argument);
  EXPECT_EQ(commandArgument(Json{{"data", nullptr}, {"args", Json{{"a", 1}}}, {"arg", 3}}), (Json{{"a", 1}}));
}

TEST_F(UlviCoreSSETest, MessagesAreDispatchedByKind) {
  kioskMachine = true;
  auto sse = makeCore();
  sse->ProcessMessage(R"({"code":"2"})");
  EXPECT_EQ(logged("Error processing message [tag: UlviCoreSSE]"), 1u);
  sse->ProcessMessage(R"({"code":12})");
  EXPECT_EQ(logged("Received message with null type: "), 1u);
  // "shutdown" is a kiosk-stream command only.
  sse->ProcessMessage(R"({"type":"shutdown"})");
  EXPECT_EQ(logged("Missed/Unknown message type: shutdown"), 1u);
  sse->ProcessMessage(R"({"type":"setwificonfig","data":{"ssid":"Home","password":"hunter2"}})");
  world->settle();
  EXPECT_EQ(executor->calls, (std::vector<std::string>{"execute:setwificonfig"}));
  EXPECT_EQ(logged("hunter2"), 0u);
}

// The traces of a message (and its debug line) are made only when something writes or reads them: whenever
// they are, they are the same and the secret in the message stays masked, for a short message as for one
// longer than a trace keeps.
TEST_F(UlviCoreSSETest, AMessagesLogLinesAndTracesMaskItsSecretWhenTheyAreMadeLate) {
  auto sse = makeCore();
  const auto lastTwo = [] {
    const auto traces = ApiTracer::instance().traces();
    return std::vector<ApiTrace>(traces.end() - 2, traces.end());
  };
  for (const std::size_t padding : {std::size_t{0}, std::size_t{70000}}) {
    SCOPED_TRACE(padding);
    const std::string message = R"({"type":"room","oid":"r1","organizationLabel":"care","operation":"full",)"
                                R"("label":"Room 1","data":{"password":"hunter2","label":"Room 1)" +
                                std::string(padding, 'x') + R"("}})";
    for (auto c : {"SSE", "SYNCER"}) logger_.setCategoryStatus(c, true);
    logger_.clearLogHistory();
    sse->ProcessMessage(message);
    const auto written = lastTwo();
    EXPECT_EQ(logged("[SSE-DEBUG] Received message type: room, raw: "), 1u);
    EXPECT_EQ(logged("SYNC TRACE [SSE]"), 2u);
    EXPECT_EQ(logged("hunter2"), 0u);
    EXPECT_EQ(logged(R"(\"password\":\"***\")"), 2u);  // in both traces' blocks

    for (auto c : {"SSE", "SYNCER"}) logger_.setCategoryStatus(c, false);
    sse->ProcessMessage(message);
    const auto kept = lastTwo();
    for (std::size_t i = 0; i < kept.size(); ++i) {
      SCOPED_TRACE(kept[i].operation);
      EXPECT_EQ(kept[i].operation, written[i].operation);
      EXPECT_EQ(kept[i].roomOid, written[i].roomOid);
      EXPECT_EQ(kept[i].requestData, written[i].requestData);
      EXPECT_EQ(kept[i].requestData.dump().find("hunter2"), std::string::npos);
    }
    EXPECT_EQ(written[0].requestData["dataKeys"], (Json{"password", "label"}));
  }
}

TEST_F(UlviCoreSSETest, MessageEventsRefreshOnlyForTheCurrentOrganization) {
  int fetches = 0;
  auto s = services();
  s.fetchMessages = [&]() -> base::async::Task<void> {
    ++fetches;
    co_return;
  };
  auto sse =
      UlviCoreSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens, environment(), s);
  syncer = sse;
  sse->ProcessMessage(R"({"type":"message_updated","data":{"messageId":"m1","organizationLabel":"other"}})");
  sse->ProcessMessage(R"({"type":"message_created","data":{"messageId":"m1"}})");
  EXPECT_EQ(fetches, 0);
  sse->ProcessMessage(R"({"type":"message_created","data":{"messageId":"m1","organizationLabel":"care"}})");
  EXPECT_EQ(fetches, 1);
}

}  // namespace
}  // namespace ulvi::sse::test
