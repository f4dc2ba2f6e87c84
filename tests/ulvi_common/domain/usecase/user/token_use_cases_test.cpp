/*
 * Runs the invitation and password reset use cases against scripted servers and checks the result,
 * the popups shown and which servers were asked. The recurring rule is that a 404 lets a use case
 * try the next server, while a definitive refusal ends it there. Request counts per path prefix
 * prove this, so the table-driven tests clear the recorded requests before each case. Some tests
 * also search the captured log for tokens and passwords, which must not appear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/usecase/user/account_use_case_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/usecase/auth/reset_password_request_use_case_impl.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/reset_password_proxy.h"
#include "ulvi_common/domain/usecase/user/reset_password_use_cases.h"

namespace ulvi::usecase::test {
namespace {

using tevra::test::Reply;

using InvitationTest = AccountUseCaseTest;

TEST_F(InvitationTest, ADefinitiveAnswerAboutTheTokenEndsTheCheckAndOnly404MovesOn) {
  struct Case {
    const char* name;
    Reply open;
    std::string error;
    std::vector<std::string> popups;
    std::size_t coreRequests;
  };
  // The open API is asked first. Codes 8313 and 8314 under a 409 give popups 9002 and 9003, and a
  // plain 400 gives 9001; each ends the check with 0 core requests. A 404 goes on to the broker
  // and the logistic server, which also answer 404, hence 2 core requests and 9001 three times.
  const std::vector<Case> cases{
      {"expired on the open API", Reply::json(R"({"code":8313})", 409), "INVITATION_TOKEN_EXPIRED", {"9002"}, 0},
      {"used on the open API", Reply::json(R"({"code":8314})", 409), "INVITATION_TOKEN_ALREADY_USED", {"9003"}, 0},
      {"invalid data", Reply::json(R"({"message":"bad"})", 400), "INVITATION_TOKEN_INVALID", {"9001"}, 0},
      // Unknown everywhere: one popup per server, and the token answer rather than a generic code.
      {"unknown everywhere", Reply::json("{}", 404), "INVITATION_TOKEN_INVALID", {"9001", "9001", "9001"}, 2},
      {"answer that is not JSON", Reply::text("<html>oops</html>", 200), "", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests and popups pile up in the fixture across the loop, so without these two calls a
    // case would also see those of the cases before it.
    server.clearRequests();
    clearPopups();
    server.route("GET", "/open/user/invitation/*", c.open);
    server.route("GET", "/broker/user/invitation/*", Reply::json("{}", 404));
    server.route("GET", "/logistic/user/invitation/*", Reply::json("{}", 404));
    CheckInvitationUsecase useCase(source(allServers()));
    auto result = run(useCase.execute({"tok-123"}));
    EXPECT_FALSE(result.success);
    // An empty expected error marks the case where just the failure and the absence of core
    // requests are checked; its error text and popups are not compared.
    if (!c.error.empty()) {
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(popups(), c.popups);
    }
    EXPECT_EQ(requestsUnder("/broker") + requestsUnder("/logistic"), c.coreRequests);
  }
}

TEST_F(InvitationTest, AValidCoreTokenGivesItsInfoAndABadTokenNeverLeaves) {
  server.route("GET", "/open/user/invitation/*", Reply::json("{}", 404));
  server.route("GET", "/broker/user/invitation/*",
               Reply::json(R"({"data":{"organizationLabel":"home","preferredLanguage":"nl"}})"));
  CheckInvitationUsecase useCase(source(allServers()));
  auto result = run(useCase.execute({"tok-123"}));
  ASSERT_TRUE(result.success);
  // The answer holds no e-mail address, so the placeholder stands in for it; the URL is that of
  // the server that knew the token.
  EXPECT_EQ(result.info, (InvitationInfo{"home", std::string(kPlaceholderEmail), "ulvicore", brokerUrl, "nl"}));
  EXPECT_EQ(requestsUnder("/logistic"), 0u);

  // Tokens the REST client refuses come back as a failure, with nothing sent.
  for (const std::string token : {"", ".", ".."}) {
    SCOPED_TRACE(token);
    server.clearRequests();
    EXPECT_FALSE(run(useCase.execute({token})).success);
    EXPECT_TRUE(server.requests().empty());
  }
  // One holding "/" or "?" stays one path segment: no other request target, no query.
  server.clearRequests();
  run(useCase.execute({"a/b?c"}));
  ASSERT_FALSE(server.requests().empty());
  // The recorded path holds the "?" and the query is empty, so the character travelled as part of
  // the token.
  EXPECT_EQ(server.requests()[0].path, "/open/user/invitation/a/b?c");
  EXPECT_TRUE(server.requests()[0].query.empty());
}

TEST_F(InvitationTest, AcceptanceTriesTheLogisticInstanceOnlyAfterA404AndLogsNoSecret) {
  const std::string token = "inv-Tk9sQx2Lm4Np7Rv1Zy8W";
  const std::string password = "Correct-Horse-42";
  struct Case {
    const char* name;
    Reply broker;
    Reply logistic;
    bool success;
    std::string error;
    std::size_t logisticRequests;
  };
  // A 409 from the broker is final, so the logistic answer scripted beside it is not reached and
  // its count is 0. After a broker 404 the logistic answer decides, with 1 request whether it
  // accepts or also says 404.
  const std::vector<Case> cases{
      {"used on the broker", Reply::json("{}", 409), Reply::json("{}"), false,
       "Invitation token already used or expired", 0},
      {"unknown on the broker, accepted on logistic", Reply::json("{}", 404), Reply::json(R"({"data":true})"), true, "",
       1},
      {"unknown everywhere", Reply::json("{}", 404), Reply::json("{}", 404), false, "Invitation token not found", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    server.route("POST", "/broker/user/invitation/*", c.broker);
    server.route("POST", "/logistic/user/invitation/*", c.logistic);
    AcceptInvitationUsecase useCase(source(allServers()));
    auto result = run(useCase.execute({token, "Ann", "Lee", password, "fr", "UlviCore", brokerUrl}));
    EXPECT_EQ(result.success, c.success);
    if (!c.success) {
      EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(requestsUnder("/logistic"), c.logisticRequests);
  }
  // The list holds the last case's request, as each round cleared the earlier ones. The key below
  // is matched letter for letter as it stands in the body, so a change to its spelling fails here.
  const auto sent = server.requestsTo("/broker/user/invitation/" + token);
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent.back().body.find("\"prefferedLanguage\":\"fr\""), std::string::npos);

  // Finding the use case's name first proves that the logger captured this run; otherwise the two
  // absence checks below would pass on an empty log.
  EXPECT_TRUE(logged("AcceptInvitationUsecase"));
  EXPECT_FALSE(logged(token));
  EXPECT_FALSE(logged(password));
}

using ResetPasswordTest = AccountUseCaseTest;

TEST_F(ResetPasswordTest, TheLinkIsCheckedOnlyOnTheServerItsInstanceNames) {
  // All three servers would accept the token, so the single request counted below shows that
  // instance "u" selects the logistic server alone.
  server.route("GET", "/open/user/pr/*", Reply::json(R"({"data":{"email":"ann@home.test"}})"));
  server.route("GET", "/broker/user/pr/*", Reply::json(R"({"data":true})"));
  server.route("GET", "/logistic/user/pr/*", Reply::json(R"({"data":true})"));
  CheckResetPasswordUsecase useCase(source(allServers()));

  auto result = run(useCase.execute({"rst-1", "u"}));
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.info, (ResetPasswordInfo{std::string(kPlaceholderEmail), "ulvicore"}));
  EXPECT_EQ(requestsUnder("/logistic"), 1u);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(ResetPasswordValidationResult::fromCheck(result).isValid);

  server.route("GET", "/logistic/user/pr/*", Reply::json(R"({"code":8314})", 409));
  result = run(useCase.execute({"rst-1", "u"}));
  EXPECT_EQ(result.error, "RESET_TOKEN_ALREADY_USED");
  EXPECT_EQ(popups(), std::vector<std::string>{"9005"});
  auto validation = ResetPasswordValidationResult::fromCheck(result);
  EXPECT_FALSE(validation.isValid);
  EXPECT_EQ(validation.errorMessage, "RESET_TOKEN_ALREADY_USED");

  server.clearRequests();
  // Instance "x" matches none of the servers, so the check fails before anything is sent.
  result = run(useCase.execute({"rst-1", "x"}));
  EXPECT_EQ(result.error, "NO_API_AVAILABLE");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ResetPasswordTest, ANewPasswordStopsAtADefinitiveRefusalAndMovesOnAfterA404) {
  struct Case {
    const char* name;
    std::optional<std::string> apiType;
    Reply open;
    Reply logistic;
    bool success;
    std::string error;
    std::size_t logisticRequests, brokerRequests;
  };
  // Without a type the servers are tried as open API, logistic, broker, one step further for each
  // 404: accepted by logistic gives counts 1 and 0, unknown everywhere gives 1 and 1. The 8313
  // refusal gives 0 and 0 with or without a type.
  const std::vector<Case> cases{
      {"expired on the open API", "openapi", Reply::json(R"({"code":8313})", 409), Reply::json("{}"), false,
       "common.error.reset_token_expired", 0, 0},
      {"no type, expired on the open API", std::nullopt, Reply::json(R"({"code":8313})", 409), Reply::json("{}"), false,
       "common.error.reset_token_expired", 0, 0},
      {"no type, unknown on the open API", std::nullopt, Reply::json("{}", 404), Reply::json(R"({"data":true})"), true,
       "", 1, 0},
      {"no type, unknown everywhere", std::nullopt, Reply::json("{}", 404), Reply::json("{}", 404), false,
       "auth.login.reset_password_error", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    server.route("POST", "/open/user/pr/*", c.open);
    server.route("POST", "/logistic/user/pr/*", c.logistic);
    server.route("POST", "/broker/user/pr/*", Reply::json("{}", 404));
    ResetPasswordExecUsecase useCase(source(allServers()));
    auto result = run(useCase.execute({"rst-2", "N3w-Secret!", c.apiType}));
    EXPECT_EQ(result.success, c.success);
    if (!c.success) {
      EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(requestsUnder("/logistic"), c.logisticRequests);
    EXPECT_EQ(requestsUnder("/broker"), c.brokerRequests);
  }
  EXPECT_FALSE(logged("N3w-Secret!"));
  EXPECT_FALSE(logged("rst-2"));
}

// Offers the logistic client and null for the other two kinds, which leaves the proxy as the
// remaining route once that client is refused.
struct LogisticOnly : ApiClientsInterface {
  std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override { return client; }
  std::shared_ptr<ulvi_api::Swagger> openapi() const override { return nullptr; }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string&) const override { return nullptr; }
};

TEST_F(ResetPasswordTest, ARequestTheLogisticInstanceRefusesGoesThroughTheOpenApiProxy) {
  server.route("POST", "/logistic/user/rset", Reply::json("{}", 503));
  server.route("POST", "/open/rp/logistic/user/rset", Reply::json(R"({"data":true})"));
  auto clients = std::make_shared<LogisticOnly>();
  clients->client = logistic;
  ResetPasswordRequestUseCaseImpl::Deps deps;
  deps.clients = clients;
  // The proxy gets a client factory and a base URL of its own. The request path "/user/rset" is
  // added to that base, which gives the "/open/rp/logistic/user/rset" route scripted above.
  deps.proxy = std::make_shared<ResetPasswordProxy>([](const std::string& url) { return makeCoreClient(url); },
                                                    openUrl + "/rp/logistic");
  ResetPasswordRequestUseCaseImpl useCase(std::move(deps));
  EXPECT_NO_THROW(run(useCase.execute({"ann@home.test", "fr", "https://app.example.test"})));
  const auto proxied = server.requestsTo("/open/rp/logistic/user/rset");
  ASSERT_EQ(proxied.size(), 1u);
  EXPECT_NE(proxied[0].body.find("ann@home.test"), std::string::npos);

  // The popup for the direct 503 is shown even though the proxy then succeeds.
  EXPECT_EQ(popups(), std::vector<std::string>{"server"});

  // Refused through the proxy too: three popups in turn, and the failure reaches the caller.
  clearPopups();
  server.route("POST", "/open/rp/logistic/user/rset", Reply::json("{}", 404));
  EXPECT_THROW(run(useCase.execute({"ann@home.test", "fr", ""})), std::runtime_error);
  // The first "server" belongs to the direct 503, 7005 to the proxy's 404, and the last one to the
  // failure as a whole.
  EXPECT_EQ(popups(), (std::vector<std::string>{"server", "7005", "server"}));
}

}  // namespace
}  // namespace ulvi::usecase::test
