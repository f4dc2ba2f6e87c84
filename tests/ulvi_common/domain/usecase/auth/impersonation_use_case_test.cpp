#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/usecase/auth/impersonate_user_use_case_impl.h"

namespace tevra::test::session {
namespace {

using ulvi::rest::Response;

// How a server answers the impersonation, after 100 ms.
struct Reply {
  int status = 200;
  std::string jwt;  // empty: no token in the answer
  std::optional<std::string> failure;
};

struct FakeCoreServer : ulvi::ulvi_api::SwaggerUlvicore {
  explicit FakeCoreServer(std::string name) : SwaggerUlvicore(nullptr), name(std::move(name)) {}
  std::string name;
  Reply reply;
  std::vector<ulvicore::UserImpersonateRequest> bodies;
  std::vector<base::async::TimePoint> calledAt;

  Call<ulvicore::ULVIResponseUserAuthenticateAnswer> userImpersonatePost(
      ulvicore::UserImpersonateRequest body) override {
    bodies.push_back(body);
    calledAt.push_back(base::async::Scheduler::current().now());
    co_await base::async::delay(Millis(100));
    if (reply.failure) throw std::runtime_error(*reply.failure);
    Response<ulvicore::ULVIResponseUserAuthenticateAnswer> response;
    response.http.status = reply.status;
    if (response.isSuccessful()) {
      ulvicore::UserAuthenticateAnswer answer;
      if (!reply.jwt.empty()) answer.jwt = reply.jwt;
      answer.username = "nurse-" + name;
      answer.role = 2;
      answer.organizationLabel = "home";
      response.body.emplace();
      response.body->data = answer;
    } else {
      response.error = R"({"message":"forbidden"})";
    }
    co_return response;
  }
};

struct FakeOpenapiServer : ulvi::ulvi_api::Swagger {
  FakeOpenapiServer() : Swagger(nullptr) {}
  Reply reply;
  std::vector<openapi::UserAuthenticateRequest> bodies;
  std::vector<base::async::TimePoint> calledAt;

  Op<Json> userImpersonatePost(openapi::UserAuthenticateRequest body) override {
    bodies.push_back(body);
    calledAt.push_back(base::async::Scheduler::current().now());
    co_await base::async::delay(Millis(100));
    if (reply.failure) throw std::runtime_error(*reply.failure);
    Response<Json> response;
    response.http.status = reply.status;
    if (response.isSuccessful()) {
      Json data{{"username", "nurse-openapi"}, {"role", 2}, {"organizationLabel", "home"}};
      if (!reply.jwt.empty()) data["jwt"] = reply.jwt;
      response.body = Json{{"data", data}};
    }
    co_return response;
  }
};

struct FakeClients : ulvi::ApiClientsInterface {
  std::shared_ptr<FakeCoreServer> logisticServer = std::make_shared<FakeCoreServer>("logistic");
  std::shared_ptr<FakeCoreServer> brokerServer = std::make_shared<FakeCoreServer>("broker");
  std::shared_ptr<FakeOpenapiServer> openapiServer = std::make_shared<FakeOpenapiServer>();
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return logisticServer; }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return openapiServer; }
  // Only the broker's base URL is asked for.
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& baseUrl) const override {
    if (baseUrl == kBroker) return brokerServer;
    if (baseUrl == kLogistic) return logisticServer;
    return nullptr;
  }
};

class ImpersonateUserUseCaseTest : public SessionTest {
 protected:
  ulvi::ImpersonateResult impersonate(std::string source) {
    ulvi::ImpersonateUserUseCaseImpl useCase(clients_);
    return run(useCase.execute("home", std::move(source), "nurse"));
  }
  std::string failureOf(std::shared_ptr<ulvi::ApiClientsInterface> clients) {
    ulvi::ImpersonateUserUseCaseImpl useCase(std::move(clients));
    try {
      run(useCase.execute("home", "ulvicore", "nurse"));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }

  std::shared_ptr<FakeClients> clients_ = std::make_shared<FakeClients>();
};

TEST_F(ImpersonateUserUseCaseTest, ThePreferredServerDependsOnTheSource) {
  struct Case {
    const char* source;
    std::string brokerJwt, logisticJwt, openapiJwt;
    std::string preferredUrl;
    std::string preferredUser;
    std::vector<std::pair<std::string, std::string>> jwts;
  };
  const std::vector<Case> cases{
      {"openapi", "b", "", "o", kOpenapi, "nurse-openapi", {{kBroker, "b"}, {kOpenapi, "o"}}},
      {"openapi", "b", "", "", kBroker, "nurse-broker", {{kBroker, "b"}}},
      {"ulvicore", "b", "", "o", kBroker, "nurse-broker", {{kBroker, "b"}, {kOpenapi, "o"}}},
      {"openapi", "", "l", "", kLogistic, "nurse-logistic", {{kLogistic, "l"}}},
      {"ulvicore-pending", "", "", "o", kOpenapi, "nurse-openapi", {{kOpenapi, "o"}}},
  };
  logger_.setCategoryStatus("USER", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " preferring " + c.preferredUrl);
    lines_.clear();
    clients_->brokerServer->reply.jwt = c.brokerJwt;
    clients_->logisticServer->reply.jwt = c.logisticJwt;
    clients_->openapiServer->reply.jwt = c.openapiJwt;
    const auto result = impersonate(c.source);
    EXPECT_EQ(result.source, c.source);
    EXPECT_EQ(result.jwts, c.jwts);
    ASSERT_NE(result.user, nullptr);
    EXPECT_EQ(*result.user->username(), c.preferredUser);
    ASSERT_EQ(result.users.size(), 1u);
    EXPECT_EQ(result.users[0].first, c.preferredUrl);
    EXPECT_EQ(result.users[0].second, result.user);
    EXPECT_TRUE(printed("ImpersonateUserUseCase: minted " + std::to_string(c.jwts.size()) +
                        "/3 backends for nurse@home (source=" + c.source + ", role=2)"));
  }
}

TEST_F(ImpersonateUserUseCaseTest, AllServersAreAskedAtOnceWithTheirOwnBodies) {
  clients_->brokerServer->reply.jwt = "b";
  impersonate("ulvicore");

  for (const auto& server : {clients_->brokerServer, clients_->logisticServer}) {
    ASSERT_EQ(server->bodies.size(), 1u);
    EXPECT_EQ(server->bodies[0].toJson(), (base::json::Json{{"username", "nurse"}, {"organizationLabel", "home"}}));
  }
  ASSERT_EQ(clients_->openapiServer->bodies.size(), 1u);
  EXPECT_EQ(clients_->openapiServer->bodies[0].toJson(),
            (base::json::Json{{"username", "nurse"}, {"password", ""}, {"organizationLabel", "home"}}));
  // Each answers after 100 ms; one after the other, the later ones would start later.
  EXPECT_EQ(clients_->brokerServer->calledAt, clients_->logisticServer->calledAt);
  EXPECT_EQ(clients_->brokerServer->calledAt, clients_->openapiServer->calledAt);
}

TEST_F(ImpersonateUserUseCaseTest, NoTokenFromAnyServerFailsWithEveryStatus) {
  clients_->brokerServer->reply.status = 403;
  clients_->logisticServer->reply.failure = "connection refused";
  clients_->openapiServer->reply.jwt = "";  // 2xx, but no token
  logger_.setCategoryStatus("USER", true);
  EXPECT_EQ(failureOf(clients_), "Impersonation rejected by every backend (broker=403, logistic=-1, openapi=200)");
  EXPECT_TRUE(printed("ImpersonateUserUseCase[broker]: 403 — skipping"));
  EXPECT_TRUE(printed("ImpersonateUserUseCase[logistic]: threw"));

  // A server the edition does not know is not asked and counts as -1.
  ulvi::SourceKeys keys = ulvi::SourceKeys::current();
  keys.openapi.reset();
  ulvi::SourceKeys::setOverride(keys);
  clients_->openapiServer->bodies.clear();
  EXPECT_EQ(failureOf(clients_), "Impersonation rejected by every backend (broker=403, logistic=-1, openapi=-1)");
  EXPECT_TRUE(clients_->openapiServer->bodies.empty());
}

TEST_F(ImpersonateUserUseCaseTest, WithoutAnyClientNothingIsSent) {
  struct NoClients : ulvi::ApiClientsInterface {
    std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return nullptr; }
    std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return nullptr; }
    std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string&) const override {
      return nullptr;
    }
  };
  EXPECT_EQ(failureOf(std::make_shared<NoClients>()), "ImpersonateUserUseCase: no backend clients available");
  EXPECT_EQ(failureOf(nullptr), "ImpersonateUserUseCase: no backend clients available");
  // No edition running: no base URL, so no server can be asked.
  ulvi::SourceKeys::setOverride(ulvi::SourceKeys{});
  EXPECT_EQ(failureOf(clients_), "ImpersonateUserUseCase: no backend clients available");
  EXPECT_TRUE(clients_->brokerServer->bodies.empty());
}

}  // namespace
}  // namespace tevra::test::session
