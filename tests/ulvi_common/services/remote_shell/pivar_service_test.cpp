// The Pivar relay against a loopback Pellam API and two loopback hubs.
#include "ulvi_common/services/pivar_service.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/net/http_client.h"
#include "tests/support/net/stalled_listener.h"
#include "tests/ulvi_common/services/remote_shell/remote_shell_fixture.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using base::json::Json;
using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

constexpr const char* kOkReply = R"({"data":{"result":"hi","dest":"S1"}})";

// A port nothing listens on: connecting is refused at once.
std::string refusedUrl() {
  int port = 0;
  {
    FakeServer gone;
    port = gone.port();
  }
  return "http://127.0.0.1:" + std::to_string(port);
}

class PivarServiceTest : public RemoteShellTest {
 protected:
  void SetUp() override {
    RemoteShellTest::SetUp();
    logIn();
    pellam.route("GET", "/pivar", Reply::json(R"({"S1":{"openapi_pivar_online":true,"servilo_pivar_online":true}})"));
    service = makePivar(loopbackEndpoints());
  }
  std::shared_ptr<PivarService> service;
};

TEST_F(PivarServiceTest, AnUncachedSerialFetchesTheStatusOnceThenSendsTheCommandToItsHub) {
  openapiHub.route("PUT", "/pivar/command", Reply::json(kOkReply));
  auto result = await(service->sendCommand("echo hi", "S1", 1500));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.stdOut, "hi");
  EXPECT_EQ(result.serial, "S1");

  ASSERT_EQ(pellam.requests().size(), 1u);
  EXPECT_EQ(pellam.requests()[0].headers.get("Authorization"), "Bearer jwt-broker");
  ASSERT_EQ(openapiHub.requests().size(), 1u);
  const RecordedRequest& sent = openapiHub.requests()[0];
  EXPECT_EQ(sent.path, "/pivar/command");
  EXPECT_EQ(sent.query, "timeout=2");
  EXPECT_EQ(sent.body, R"({"dest":"S1","args":"echo hi","timeout":1500})");
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer jwt-openapi");
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");
  EXPECT_TRUE(brokerHub.requests().empty());

  // Cached now: a second command needs no status.
  (void)await(service->sendCommand("echo hi", "S1", 30000));
  EXPECT_EQ(pellam.requests().size(), 1u);
  EXPECT_EQ(openapiHub.requests()[1].query, "timeout=30");
  EXPECT_EQ(service->activeHub("S1"), PivarHub::openapi);

  PivarHttpTransport transport("S1", service);
  EXPECT_EQ(transport.displayName(), "Pivar openapi · S1");
  EXPECT_EQ(PivarHttpTransport("S9", service).displayName(), "Pivar · S9");
  EXPECT_TRUE(transport.isOnline());
}

// A command's answer is how a file comes off a sensor (the shell's downloads): it is held to the bound of
// downloads, not to the few megabytes of ordinary answers.
TEST_F(PivarServiceTest, ACommandAnswerOverTheBoundOfOrdinaryAnswersArrivesWhole) {
  const std::string output(base::net::kDefaultMaxBodyBytes + (std::size_t{1} << 20), 'A');
  openapiHub.route("PUT", "/pivar/command", Reply::json(R"({"data":{"result":")" + output + R"(","dest":"S1"}})"));
  auto result = await(service->sendCommand("base64 /var/log/sensor.log", "S1", 30000));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.stdOut.size(), output.size());
}

TEST_F(PivarServiceTest, HubFailuresFallBackToTheOtherHubButAReplyOrATimeOutEndsTheCommand) {
  struct Case {
    std::string name;
    std::function<void(FakeServer&)> openapi;  // how the first hub fails
    bool brokerTried;
  };
  const Case cases[] = {
      {"503", [](FakeServer& hub) { hub.route("PUT", "/pivar/command", Reply::json("{}", 503)); }, true},
      {"exit code as text",
       [](FakeServer& hub) { hub.route("PUT", "/pivar/command", Reply::json(R"({"stdout":"x","exit_code":"0"})")); },
       true},
      {"not JSON", [](FakeServer& hub) { hub.route("PUT", "/pivar/command", Reply::text("<html>")); }, true},
      {"failed relay result",
       [](FakeServer& hub) {
         hub.route("PUT", "/pivar/command", Reply::json(R"({"success":false,"stdout":"","exit_code":3})"));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openapiHub.clearRequests();
    brokerHub.clearRequests();
    c.openapi(openapiHub);
    brokerHub.route("PUT", "/pivar/command", Reply::json(R"({"result":"from broker"})"));
    auto result = await(service->sendCommand("uptime", "S1", 1500));
    EXPECT_EQ(openapiHub.requests().size(), 1u);
    EXPECT_EQ(brokerHub.requests().size(), c.brokerTried ? 1u : 0u);
    if (c.brokerTried) {
      EXPECT_EQ(result.stdOut, "from broker");
      EXPECT_EQ(brokerHub.requests()[0].headers.get("Authorization"), "Bearer jwt-broker");
    } else {
      EXPECT_FALSE(result.success);
      EXPECT_EQ(result.exitCode, 3);
    }
  }
}

TEST_F(PivarServiceTest, ARefusedOrUnreachableHubMovesOnAndASilentHubGivesTheTimeOutResult) {
  auto endpoints = loopbackEndpoints();
  endpoints.openapiHubUrl = refusedUrl();
  auto refused = makePivar(endpoints);
  brokerHub.route("PUT", "/pivar/command", Reply::json(R"({"result":"ok"})"));
  EXPECT_EQ(await(refused->sendCommand("id", "S1", 1500)).stdOut, "ok");

  // A hub that cannot be reached within 10 s is a connection failure, not a time-out: the next hub is tried,
  // also when the receive bound (T + 5 s) is longer.
  tevra::test::StalledListener stalledHub;
  endpoints.openapiHubUrl = "http://127.0.0.1:" + std::to_string(stalledHub.port());
  auto unreachable = makePivar(endpoints);
  (void)await(unreachable->ensureFresh());
  auto pending = unreachable->sendCommand("id", "S1", 30000);
  EXPECT_FALSE(tevra::test::pumpGlib(
      [&] {
        scheduler_.runUntilIdle();
        return pending.isReady();
      },
      Millis(50)));
  const std::size_t before = brokerHub.requests().size();
  scheduler_.advance(Millis(10000));
  EXPECT_EQ(await(std::move(pending)).stdOut, "ok");
  EXPECT_EQ(brokerHub.requests().size(), before + 1);

  brokerHub.clearRequests();
  openapiHub.route("PUT", "/pivar/command", Reply::json(kOkReply).after(Millis(3600 * 1000)));
  auto silent = service->sendCommand("sleep 99", "S1", 1500);
  ASSERT_TRUE(pumpUntil([&] { return openapiHub.requests().size() == 1; }));
  scheduler_.advance(Millis(6499));
  EXPECT_FALSE(tevra::test::pumpGlib(
      [&] {
        scheduler_.runUntilIdle();
        return silent.isReady();
      },
      Millis(50)))
      << "ended before the receive bound of T + 5 s";
  scheduler_.advance(Millis(1));
  auto result = await(std::move(silent));
  EXPECT_EQ(result, pivarTimeoutResult("S1", 1500));
  EXPECT_EQ(result.stdErr, "Command timed out after 1500ms");
  EXPECT_TRUE(brokerHub.requests().empty()) << "a time-out is not retried";
}

TEST_F(PivarServiceTest, QueuedCommandsRunOneAtATimeAHundredMillisecondsApart) {
  (void)await(service->ensureFresh());
  std::vector<base::async::TimePoint> arrivals;
  openapiHub.route("PUT", "/pivar/command", [&](const RecordedRequest&) {
    arrivals.push_back(scheduler_.now());
    return Reply::json(kOkReply);
  });
  auto first = service->sendCommand("a", "S1", 1500);
  auto second = service->sendCommand("b", "S1", 1500);
  auto third = service->sendCommand("c", "S1", 1500);
  (void)await(std::move(first));
  EXPECT_FALSE(openapiHub.waitForRequests(2, Millis(50))) << "the next command went before the pause";
  scheduler_.advance(Millis(99));
  EXPECT_FALSE(openapiHub.waitForRequests(2, Millis(20)));
  scheduler_.advance(Millis(1));
  (void)await(std::move(second));
  scheduler_.advance(Millis(100));
  (void)await(std::move(third));
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[1] - arrivals[0], Millis(100));
  EXPECT_EQ(arrivals[2] - arrivals[1], Millis(100));
  std::vector<std::string> order;
  for (const auto& r : openapiHub.requests()) order.push_back(Json::parse(r.body).at("args").get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PivarServiceTest, EnsureFreshSharesOneFetchAndKeepsTheStatusSixtySeconds) {
  auto one = service->ensureFresh();
  auto two = service->ensureFresh();
  await(std::move(one));
  await(std::move(two));
  EXPECT_EQ(pellam.requests().size(), 1u);
  EXPECT_EQ(service->version().get(), 1u);

  scheduler_.advance(Millis(60000));
  await(service->ensureFresh());
  EXPECT_EQ(pellam.requests().size(), 1u);
  scheduler_.advance(Millis(1));
  await(service->ensureFresh());
  EXPECT_EQ(pellam.requests().size(), 2u);

  // A failed fetch keeps what was there.
  pellam.route("GET", "/pivar", Reply::json("{}", 500));
  scheduler_.advance(Millis(60001));
  await(service->ensureFresh());
  EXPECT_TRUE(service->isDeviceOnline("S1"));
}

TEST_F(PivarServiceTest, WithOnlyAKioskJwtNothingIsFetchedAndEveryHubFailsForWantOfAToken) {
  tokens->clearUserJWT(std::string(defaults::ulvicoreBrokerEuUrl));
  tokens->clearUserJWT(std::string(defaults::openapiUrl));
  tokens->setKioskJWT(std::string(defaults::ulvicoreBrokerEuUrl), "jwt-kiosk");
  auto task = service->sendCommand("id", "S2", 1500);
  try {
    (void)await(std::move(task));
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "No authentication token available for broker");
  }
  EXPECT_TRUE(pellam.requests().empty());
  EXPECT_TRUE(openapiHub.requests().empty());
  EXPECT_TRUE(brokerHub.requests().empty());
  EXPECT_THROW(
      {
        try {
          (void)await(service->getPivarData());
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "No broker authentication token available");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(PivarServiceTest, LogLinesHoldNoCommandOrOutputUnlessTheDeveloperSwitchIsOn) {
  openapiHub.route("PUT", "/pivar/command",
                   Reply::json(R"({"stdout":"SECRET-OUT","stderr":"SECRET-ERR","exit_code":1})"));
  auto secretLines = [&] {
    int n = 0;
    for (const auto& l : lines_) n += l.find("SECRET-") != std::string::npos;
    return n;
  };
  auto r = await(service->sendCommand("echo SECRET-CMD", "S1", 1500));
  EXPECT_EQ(r.stdErr, "SECRET-ERR");
  EXPECT_TRUE(printed("[PivarService] ✅ Command completed successfully on openapi"));
  EXPECT_EQ(secretLines(), 0);
  env_.set("TEVRA_SHELL_TRACE_CONTENT", "true");
  // A confidential command (a keyfile with its Wi-Fi key) stays out of the log even then.
  (void)await(service->sendCommand("cat keyfile", "S1", 1500, true));
  EXPECT_EQ(secretLines(), 0);
  (void)await(service->sendCommand("echo SECRET-CMD", "S1", 1500));
  EXPECT_GT(secretLines(), 0);
}

TEST(PivarHubs, OnlineHubsAndOrderFromAStatus) {
  using H = std::vector<PivarHub>;
  const H both{PivarHub::openapi, PivarHub::broker};
  struct Case {
    const char* status;
    H online;
    H order;
  };
  const Case cases[] = {
      {R"({"openapi_pivar_online":true,"servilo_pivar_online":true})", both, both},
      {R"({"servilo_pivar_online":true})", {PivarHub::broker}, {PivarHub::broker, PivarHub::openapi}},
      {R"({"openapi_pivar_online":"true","servilo_pivar_online":1})", {}, both},
      {R"([true])", {}, both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(PivarService::hubsFromStatus(Json::parse(c.status)), c.online);
    EXPECT_EQ(PivarService::hubOrderFromStatus(Json::parse(c.status)), c.order);
  }
}

TEST(PivarCommandResultTest, FromJsonReadsBothFormsAndRefusesWrongTypes) {
  struct Case {
    const char* reply;
    std::optional<PivarCommandResult> expected;  // none: the parse fails
  };
  const Case cases[] = {
      {R"({"data":{"result":"ok","dest":"S1","duration":12}})", PivarCommandResult{true, "ok", "", 0, "S1", 12}},
      {R"({"result":"ok"})", PivarCommandResult{true, "ok", "", 0, "", std::nullopt}},
      {R"({"success":false,"data":{"stdout":"x","exit_code":0}})", PivarCommandResult{false, "x", "", 0, "", {}}},
      {R"({"data":{"stdout":"x","exit_code":0,"serial":"S2"}})", PivarCommandResult{true, "x", "", 0, "S2", {}}},
      {R"({"out":"a","err":"b","exitCode":2})", PivarCommandResult{false, "a", "b", 2, "", {}}},
      {R"({"stdout":null,"out":"a","exit_code":null,"exitCode":0})", PivarCommandResult{true, "a", "", 0, "", {}}},
      {R"({"data":{"success":false,"exit_code":0}})", PivarCommandResult{true, "", "", 0, "", {}}},
      {R"({})", PivarCommandResult{false, "", "", -1, "", {}}},
      {R"({"exit_code":"0"})", std::nullopt},
      {R"({"success":"yes"})", std::nullopt},
      {R"({"data":{"args":7}})", std::nullopt},
      {R"({"duration":1.5})", std::nullopt},
      {R"({"data":[1]})", std::nullopt},
      {R"("text")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    if (c.expected) {
      EXPECT_EQ(PivarCommandResult::fromJson(Json::parse(c.reply)), *c.expected);
    } else {
      EXPECT_THROW((void)PivarCommandResult::fromJson(Json::parse(c.reply)), std::runtime_error);
    }
  }
  EXPECT_EQ((PivarCommandResult{true, "ok", "", 0, "S1", {}}).toString(),
            "PivarCommandResult(success: true, exitCode: 0, stdout: 2 bytes, stderr: 0 bytes)");
}

}  // namespace
}  // namespace ulvi::test
