#include "ulvi_common/api/syncer/sse/sse_kiosk.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/api/syncer/sse/event_stream_fixture.h"

namespace ulvi::sse::test {
namespace {

using base::json::Json;
using syncer::SSEStatus;

class UlviCoreKioskSSETest : public EventStreamTest {
 protected:
  // The kiosk account logged in on the server, and its stream open.
  std::shared_ptr<UlviCoreKioskSSE> openKioskStream() {
    serveTokens();
    world->logInKiosk("care");
    tokens->setKioskJWT(coreUrl, "kiosk-jwt");
    auto sse = makeKiosk();
    advance(3000);
    pumpUntil([&] { return !streams.empty(); });
    return sse;
  }
};

TEST_F(UlviCoreKioskSSETest, WithoutTheKioskAccountOrItsJwtItChecksEvery15s) {
  serveTokens();
  tokens->setUserJWT(coreUrl, "user-jwt");  // a person logged in changes nothing
  auto sse = makeKiosk();
  advance(3000);
  EXPECT_EQ(logged("Skipping KIOSK SSE connection - Kiosk not logged in or no JWT."), 1u);
  advance(15000);
  EXPECT_EQ(logged("Skipping KIOSK SSE connection"), 2u);
  // Logged in, but no kiosk JWT for this server: the same wait.
  world->logInKiosk("care");
  advance(14999);
  EXPECT_EQ(logged("Skipping KIOSK SSE connection"), 2u);
  advance(1);
  EXPECT_EQ(logged("Skipping KIOSK SSE connection"), 3u);
  EXPECT_EQ(logged("Requesting KIOSK SSE URL"), 0u);
  EXPECT_TRUE(server.requests().empty());
  // Once the JWT is there, the next check opens the stream.
  tokens->setKioskJWT(coreUrl, "kiosk-jwt");
  advance(15000);
  pumpUntil([&] { return streams.size() == 1; });
}

TEST_F(UlviCoreKioskSSETest, TheTokenRequestCarriesTheKioskJwtWhileAPersonIsLoggedIn) {
  tokens->setUserJWT(coreUrl, "user-jwt");
  auto sse = openKioskStream();
  const auto token = server.requestsTo("/kiosk/sseurl");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].headers.get("Authorization"), "Bearer kiosk-jwt");
  EXPECT_EQ(requestsTo("/kiosk/sse/tok-kiosk"), 1u);
  EXPECT_EQ(sse->sse_status(), SSEStatus::Syncing);
  EXPECT_EQ(logged("tok-kiosk"), 0u);
}

TEST_F(UlviCoreKioskSSETest, AFailedTokenRequestRetriesAfter10s) {
  server.route("GET", "/kiosk/sseurl", tevra::test::Reply::json("{}", 500));
  world->logInKiosk("care");
  tokens->setKioskJWT(coreUrl, "kiosk-jwt");
  auto sse = makeKiosk();
  advance(3000);
  pumpUntil([&] { return sse->sse_status() == SSEStatus::Error; });
  advance(9999);
  EXPECT_EQ(logged("Requesting KIOSK SSE URL"), 1u);
  advance(1);
  EXPECT_EQ(logged("Requesting KIOSK SSE URL"), 2u);
  pumpUntil([&] { return requestsTo("/kiosk/sseurl") == 2; });
}

TEST_F(UlviCoreKioskSSETest, ABashCommandRunsAndItsResultIsReported) {
  server.route("POST", "/kiosk/bashresult", tevra::test::Reply::json("{}"));
  executor->result.success = true;
  executor->result.stdOut = std::string(3000, 'x');
  executor->result.stdErr = "warn";
  auto sse = openKioskStream();
  send(R"({"code":2,"data":{"command":"uptime","needsSudo":false,"date":"2026-01-01T00:00:00Z"}})");
  pumpUntil([&] { return logged("Successfully reported result for bash") == 1; });

  EXPECT_EQ(executor->calls, (std::vector<std::string>{"execute:bash"}));
  EXPECT_EQ(executor->arguments[0]["command"], "uptime");
  const auto report = server.requestsTo("/kiosk/bashresult")[0];
  EXPECT_EQ(report.headers.get("Authorization"), "Bearer kiosk-jwt");
  EXPECT_EQ(report.headers.get("Content-Type"), "application/json");
  const auto body = Json::parse(report.body);
  EXPECT_EQ(body["command"], "bash");
  EXPECT_EQ(body["exitCode"], 0);
  EXPECT_EQ(body["stdout"].get<std::string>(), std::string(2048, 'x') + "...");
  EXPECT_EQ(body["stderr"], "warn");
  EXPECT_EQ(body["date"], "2026-01-01T00:00:00Z");
  EXPECT_TRUE(body.contains("enddate"));
  EXPECT_EQ(Json::parse(body["data"].get<std::string>())["command"], "uptime");
}

TEST_F(UlviCoreKioskSSETest, OnADesktopACommandRunsNothing) {
  kioskMachine = false;
  server.route("POST", "/kiosk/bashresult", tevra::test::Reply::json("{}"));
  auto sse = openKioskStream();
  send(R"({"type":"reboot"})");
  send(R"({"type":"bash","data":{"command":"rm -rf /tmp/x"}})");
  pumpUntil([&] { return logged("ignored: not a kiosk machine") == 2; });
  world->settle();
  EXPECT_TRUE(executor->calls.empty());
  EXPECT_EQ(requestsTo("/kiosk/bashresult"), 0u);
}

TEST_F(UlviCoreKioskSSETest, AlertAndOrganizationMessagesAreIgnored) {
  auto sse = makeKiosk();
  sse->ProcessMessage(R"({"type":"alert","oid":"a1"})");
  sse->ProcessMessage(R"({"type":"organization","oid":"care"})");
  EXPECT_EQ(logged("Missed/Unknown"), 0u);
  EXPECT_EQ(logged("Error processing"), 0u);
}

}  // namespace
}  // namespace ulvi::sse::test
