#include "ulvi_common/api/syncer/sse/remote_commands.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/api/syncer/sse/event_stream_fixture.h"

namespace ulvi::sse::test {
namespace {

using base::json::Json;

class RemoteCommandsTest : public EventStreamTest {
 protected:
  void SetUp() override {
    EventStreamTest::SetUp();
    server.route("POST", "/kiosk/bashresult", tevra::test::Reply::json("{}"));
    server.route("POST", "/kiosk/healthcheck", tevra::test::Reply::json("{}"));
    tokens->setKioskJWT(coreUrl, "kiosk-jwt");
  }
  std::shared_ptr<RemoteCommands> make(StreamSide side) {
    auto s = services();
    return std::make_shared<RemoteCommands>(side, coreUrl, tokens, s.commands);
  }
  void run(RemoteCommands& commands, const std::string& kind, Json argument = nullptr) {
    auto task = commands._executeCommand(kind, std::move(argument));
    pumpUntil([&] { return task.isReady(); });
    task.get();
  }
  std::vector<std::string> reportPaths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.path);
    return out;
  }
};

TEST_F(RemoteCommandsTest, EachKindGetsItsReportAndTerminalKindsComeAfterIt) {
  struct Case {
    StreamSide side;
    std::string kind;
    std::vector<std::string> reports;
    bool terminal;
  };
  const std::string bash = "/kiosk/bashresult", health = "/kiosk/healthcheck";
  const std::vector<Case> cases{
      {StreamSide::Core, "bash", {bash}, false},
      {StreamSide::Core, "healthcheck", {health}, false},
      {StreamSide::Core, "reboot", {}, true},
      {StreamSide::Core, "setwificonfig", {}, false},
      {StreamSide::Core, "refresh", {}, false},
      {StreamSide::Kiosk, "reboot", {bash}, true},
      {StreamSide::Kiosk, "shutdown", {bash}, true},
      {StreamSide::Kiosk, "softreset", {bash}, true},
      {StreamSide::Kiosk, "healthcheck", {health}, false},
      {StreamSide::Kiosk, "refresh", {}, false},
      {StreamSide::Kiosk, "getwificonfig", {bash}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.side == StreamSide::Kiosk ? "kiosk " : "core ") + c.kind);
    server.clearRequests();
    executor->calls.clear();
    executor->requestsAtTerminal.clear();
    auto commands = make(c.side);
    run(*commands, c.kind, Json{{"command", "true"}});
    EXPECT_EQ(reportPaths(), c.reports);
    std::vector<std::string> expected{"execute:" + c.kind};
    if (c.terminal) expected.push_back("terminal:" + c.kind);
    EXPECT_EQ(executor->calls, expected);
    // The report, when there is one, was in before the machine went down.
    if (c.terminal) {
      EXPECT_EQ(executor->requestsAtTerminal, (std::vector<std::size_t>{c.reports.size()}));
    }
  }
}

TEST_F(RemoteCommandsTest, WithoutAKioskJwtNothingIsSentAndTheTerminalActionStillFollows) {
  tokens->setKioskJWT(coreUrl, "");
  auto commands = make(StreamSide::Kiosk);
  run(*commands, "reboot");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(logged("Error reporting result: Not authenticated (JWT is null or empty)."), 1u);
  EXPECT_EQ(executor->calls, (std::vector<std::string>{"execute:reboot", "terminal:reboot"}));
}

TEST_F(RemoteCommandsTest, ABashCommandWithoutATextCommandIsRejectedUnrun) {
  auto commands = make(StreamSide::Core);
  for (const Json& argument : {Json{{"command", 5}}, Json("ls"), Json(nullptr)}) {
    SCOPED_TRACE(argument.dump());
    server.clearRequests();
    run(*commands, "bash", argument);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto body = Json::parse(server.requests()[0].body);
    EXPECT_EQ(body["exitCode"], -1);
    EXPECT_EQ(body["exception"], "Invalid arguments for bash command");
    // A non-object argument: "unknown" and the time of the report.
    if (!argument.is_object()) {
      EXPECT_EQ(body["command"], "unknown");
      EXPECT_TRUE(body["date"].is_string());
    }
  }
  EXPECT_TRUE(executor->calls.empty());
}

TEST_F(RemoteCommandsTest, HealthReportIsTheOutputAsJsonElseItsText) {
  EXPECT_EQ(RemoteCommands::healthReportBody(R"({"cpu":3})"), (Json{{"healthCheck", {{"cpu", 3}}}}));
  EXPECT_EQ(RemoteCommands::healthReportBody("all good"), (Json{{"healthCheck", {{"status", "all good"}}}}));
}

TEST_F(RemoteCommandsTest, OutputIsCutAt2048Characters) {
  EXPECT_EQ(RemoteCommands::cutOutput(std::string(2048, 'a')), std::string(2048, 'a'));
  EXPECT_EQ(RemoteCommands::cutOutput(std::string(3000, 'a')).size(), 2051u);
  // Characters, not bytes: a cut never splits one.
  std::string accents;
  for (int i = 0; i < 2100; ++i) accents += "é";
  const auto cut = RemoteCommands::cutOutput(accents);
  EXPECT_EQ(cut.size(), 2048u * 2 + 3);
  EXPECT_TRUE(cut.ends_with("é..."));
}

TEST_F(RemoteCommandsTest, TheWifiPasswordIsMaskedInTheLogButSent) {
  executor->result.stdOut = "psk=secret-psk";
  auto commands = make(StreamSide::Kiosk);
  run(*commands, "setwificonfig", Json{{"ssid", "Home"}, {"password", "hunter2"}});
  ASSERT_EQ(server.requests().size(), 1u);
  const auto body = Json::parse(server.requests()[0].body);
  EXPECT_EQ(Json::parse(body["data"].get<std::string>())["password"], "hunter2");
  EXPECT_EQ(logged("hunter2"), 0u);
  EXPECT_EQ(logged("secret-psk"), 0u);
  EXPECT_EQ(logged("[UlviCoreSSE] Sending report body: "), 1u);
}

TEST_F(RemoteCommandsTest, AFailedReportIsLoggedAndNotRetried) {
  server.route("POST", "/kiosk/bashresult", tevra::test::Reply::json(R"({"error":"no"})", 500));
  auto commands = make(StreamSide::Kiosk);
  run(*commands, "hardreset");
  EXPECT_EQ(logged("[UlviCoreSSE] Error reporting result for hardreset. Status: 500"), 1u);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(executor->calls.back(), "terminal:hardreset");
}

}  // namespace
}  // namespace ulvi::sse::test
