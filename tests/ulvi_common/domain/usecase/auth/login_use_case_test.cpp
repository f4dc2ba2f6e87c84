#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/login_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/domain/usecase/auth/login_use_case_impl.h"

namespace tevra::test::session {
namespace {

class LoginUseCaseTest : public LoginTest {
 protected:
  ulvi::LoginUseCaseImpl makeUseCase(bool usesBroker = true) {
    ulvi::LoginUseCaseOptions o;
    o.serverKeys = [usesBroker] {
      auto keys = ulvi::SourceKeys::current();
      keys.usesBroker = usesBroker;
      return keys;
    };
    o.readUser = boundReader();
    o.errorDisplay = errorDisplay_;
    o.syncers = syncers_;
    return ulvi::LoginUseCaseImpl(api_, tokenStore_, preferences_, std::move(o));
  }
  std::shared_ptr<User> login(ulvi::LoginUseCaseImpl& useCase, std::string organizationLabel = "org-a") {
    ulvi::LoginParams params{"ann@example.com", "secret", std::move(organizationLabel)};
    return run(useCase.execute(params));
  }
  std::vector<std::string> userKeys() const { return tokenStore_->users().keys(); }
  std::vector<std::string> jwtKeys() const { return tokenStore_->userJwts().keys(); }
};

struct ChoiceCase {
  const char* name;
  bool logistic, broker, openapi;  // which servers accept
  bool usesBroker;
  std::string chosen;              // the prioritised server's user name
  std::vector<std::string> users;  // token store `users`, in insertion order
  std::string logName;
};

TEST_F(LoginUseCaseTest, ChoosesBrokerThenLogisticThenOpenapiAndStoresEveryServerInTheFixedOrder) {
  const std::vector<ChoiceCase> cases{
      {"only open API", false, false, true, true, "open", {kOpenapi}, "OpenAPI"},
      {"logistic and broker", true, true, false, true, "broker", {kBroker, kLogistic}, "Broker"},
      {"all three", true, true, true, true, "broker", {kOpenapi, kBroker, kLogistic}, "Broker"},
      {"broker switch off", true, true, false, false, "logistic", {kLogistic}, "Logistic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& url : {kOpenapi, kBroker, kLogistic}) {
      tokenStore_->clearUser(url);
      tokenStore_->clearUserJWT(url);
    }
    api_ = std::make_shared<FakeLoginApiClients>();
    if (c.logistic) api_->logisticClient->answer = AuthAnswer::accept(authData("logistic", 2, "org-a", "jwt-l"));
    if (c.broker) api_->brokerClient->answer = AuthAnswer::accept(authData("broker", 2, "org-a", "jwt-b"));
    if (c.openapi) api_->openapiClient->answer = AuthAnswer::accept(authData("open", 2, "org-a", "jwt-o"));
    lines_.clear();

    auto useCase = makeUseCase(c.usesBroker);
    auto user = login(useCase);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->username(), c.chosen);
    EXPECT_EQ(userKeys(), c.users);
    EXPECT_EQ(jwtKeys(), c.users);
    EXPECT_TRUE(printed("[LoginUseCase] Using prioritized user: " + c.logName));
    if (!c.usesBroker) {
      EXPECT_TRUE(api_->brokerClient->bodies.empty()) << "no broker request without the switch";
    }
    for (const auto& url : c.users) EXPECT_EQ(tokenStore_->getUser(url)->jwt(), tokenStore_->getUserJWT(url));
  }
}

TEST_F(LoginUseCaseTest, StoresCredentialsAndTheFlagAndSendsTheParametersUnchangedToEveryServerAtOnce) {
  for (auto* client : {api_->logisticClient.get(), api_->brokerClient.get()}) {
    client->answer = AuthAnswer::accept(authData("ann", 4, "org-a", "jwt"));
    client->answer.delay = Millis(1000);
  }
  api_->openapiClient->answer = AuthAnswer::accept(authData("ann", 4, "org-a", "jwt"));
  api_->openapiClient->answer.delay = Millis(1000);
  auto useCase = makeUseCase();
  const auto start = scheduler_.now();
  auto user = login(useCase, "*");
  ASSERT_NE(user, nullptr);
  // Concurrent requests: the slowest answer, not the sum.
  EXPECT_EQ(scheduler_.now() - start, Millis(1000));

  for (const auto& body : {api_->logisticClient->bodies.at(0), api_->brokerClient->bodies.at(0)}) {
    EXPECT_EQ(body.username, "ann@example.com");
    EXPECT_EQ(body.password, "secret");
    EXPECT_EQ(body.organizationLabel, "*");
  }
  EXPECT_EQ(api_->openapiClient->bodies.at(0).organizationLabel, "*");

  EXPECT_EQ(tokenStore_->username(), "ann");
  EXPECT_EQ(tokenStore_->organizationLabel(), "org-a");  // the user's label, not the one passed
  EXPECT_EQ(tokenStore_->password(), "secret");
  EXPECT_EQ(savedLoggedIn(), true);
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"initialize"}));
}

TEST_F(LoginUseCaseTest, AKioskAccountKeepsItsJwtButNeverBecomesALoggedInPerson) {
  api_->logisticClient->answer = AuthAnswer::accept(authData("kiosk", 0, "org-a", "jwt-k"));
  api_->openapiClient->answer = AuthAnswer::accept(authData("kiosk", std::nullopt, "org-a", "jwt-ko"));
  auto useCase = makeUseCase();
  auto user = login(useCase);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->role(), 0);
  EXPECT_EQ(jwtKeys(), (std::vector<std::string>{kOpenapi, kLogistic}));
  EXPECT_TRUE(userKeys().empty());
  EXPECT_TRUE(printed("LoginUseCase: Skipping kiosk user (role=0) save to userMap for " + kLogistic));
}

TEST_F(LoginUseCaseTest, RefusalsGiveNoUserAndStoreNothing) {
  api_->logisticClient->answer = AuthAnswer::refuse(401);
  api_->brokerClient->answer = AuthAnswer::refuse(500);
  api_->openapiClient->answer = AuthAnswer::refuse(403);
  auto useCase = makeUseCase();
  EXPECT_EQ(login(useCase), nullptr);
  EXPECT_TRUE(jwtKeys().empty());
  EXPECT_EQ(tokenStore_->username(), std::nullopt);
  EXPECT_EQ(savedLoggedIn(), std::nullopt);
  EXPECT_TRUE(errorDisplay_->generic.empty());
  EXPECT_TRUE(syncers_->calls.empty());
}

TEST_F(LoginUseCaseTest, FailuresAreLoggedPerServerAndOnlyTheLogisticOneShowsANetworkError) {
  api_->logisticClient->answer = AuthAnswer::fail("connection refused");
  api_->brokerClient->answer = AuthAnswer::fail("time-out");
  api_->openapiClient->answer = AuthAnswer::accept(authData("open", 2, "org-a", "jwt-o"));
  auto useCase = makeUseCase();
  auto user = login(useCase);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->username(), "open");
  EXPECT_EQ(errorDisplay_->generic, (std::vector<std::string>{"network"}));
  EXPECT_TRUE(printed("login_usecase login logistic error"));
  EXPECT_TRUE(printed("login_usecase login broker error"));

  // An open API 2xx answer without a data object is a failure of that server only.
  api_->openapiClient->answer = AuthAnswer::accept(base::json::Json());
  api_->openapiClient->answer.data.reset();
  api_->logisticClient->answer = AuthAnswer::accept(authData("logistic", 2, "org-a", "jwt-l"));
  auto again = login(useCase);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->username(), "logistic");
  EXPECT_TRUE(printed("login_usecase login openapi error"));
}

TEST_F(LoginUseCaseTest, AChosenUserWithoutOrganizationFailsBeforeAnythingIsStored) {
  api_->brokerClient->answer = AuthAnswer::accept(authData("broker", 2, std::nullopt, "jwt-b"));
  api_->logisticClient->answer = AuthAnswer::accept(authData("logistic", 2, "org-a", "jwt-l"));
  auto useCase = makeUseCase();
  ulvi::LoginParams params{"ann", "secret", "org-a"};
  EXPECT_THROW(run(useCase.execute(params)), std::runtime_error);
  EXPECT_TRUE(jwtKeys().empty());
  EXPECT_EQ(savedLoggedIn(), std::nullopt);
}

TEST_F(LoginUseCaseTest, WithoutAnEditionNoRequestIsSent) {
  api_->logisticClient->answer = AuthAnswer::accept(authData("logistic", 2, "org-a", "jwt-l"));
  ulvi::LoginUseCaseOptions o;
  o.serverKeys = [] { return ulvi::SourceKeys{}; };
  o.readUser = boundReader();
  ulvi::LoginUseCaseImpl useCase(api_, tokenStore_, preferences_, std::move(o));
  EXPECT_EQ(login(useCase), nullptr);
  EXPECT_TRUE(api_->logisticClient->bodies.empty());
}

}  // namespace
}  // namespace tevra::test::session
