#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"

namespace ulvi::usecase {
namespace {

using base::async::Millis;
using base::async::TimePoint;
using base::json::Json;
using rest::Response;

const std::string kOpenapi = "https://openapi.admin.test";
const std::string kBroker = "https://broker.admin.test";
const std::string kLogistic = "https://logistic.admin.test";

// How a fake server answers: after `latency`, with `status`, or by throwing.
struct Behaviour {
  Millis latency{100};
  int status = 200;
  bool throws = false;
};

base::async::Task<void> answerAfter(const Behaviour& b) {
  co_await base::async::delay(b.latency);
  if (b.throws) throw std::runtime_error("connection reset");
}

template <class T>
Response<T> responseWith(int status) {
  Response<T> response;
  response.http.status = status;
  return response;
}

struct FakeCore : ulvi_api::SwaggerUlvicore {
  FakeCore() : SwaggerUlvicore(nullptr) {}
  Behaviour behaviour;
  Json report = Json::array();  // the broker's organization report
  std::vector<ulvicore::OrganizationName> names;
  std::vector<Json> userPosts;

  Call<Json> adminReportOrganizationsGet() override {
    co_await answerAfter(behaviour);
    auto response = responseWith<Json>(behaviour.status);
    if (response.isSuccessful()) response.body = report;
    co_return response;
  }
  Call<ulvicore::ULVIResponseIEnumerableOrganizationName> organizationListGet() override {
    co_await answerAfter(behaviour);
    auto response = responseWith<ulvicore::ULVIResponseIEnumerableOrganizationName>(behaviour.status);
    if (response.isSuccessful()) {
      response.body.emplace();
      response.body->data = names;
    }
    co_return response;
  }
  Call<ulvicore::ULVIResponseUser> userPost(ulvicore::UserUpdateRequest body) override {
    userPosts.push_back(body.toJson());
    co_await answerAfter(behaviour);
    auto response = responseWith<ulvicore::ULVIResponseUser>(behaviour.status);
    if (response.isSuccessful()) {
      response.body.emplace();
      response.body->data = ulvicore::User{};
      response.body->data->oid = body.oid;
      response.body->data->organizationLabel = body.organizationLabel;
    }
    co_return response;
  }
};

struct FakeOpen : ulvi_api::Swagger {
  FakeOpen() : Swagger(nullptr) {}
  Behaviour behaviour;
  std::vector<std::string> labels;
  std::vector<Json> userPosts;

  Op<openapi::ReportOrganizationsWithStatsGet$Response> reportOrganizationsWithStatsGet() override {
    co_await answerAfter(behaviour);
    auto response = responseWith<openapi::ReportOrganizationsWithStatsGet$Response>(behaviour.status);
    if (response.isSuccessful()) {
      response.body.emplace();
      response.body->data.emplace();
      for (const auto& label : labels) {
        openapi::ReportOrganizationsWithStatsGet$Response$Data$Item item;
        if (!label.empty()) item.organizationLabel = label;
        response.body->data->push_back(item);
      }
    }
    co_return response;
  }
  Op<Json> userPost(openapi::UserUpdateRequest body) override {
    userPosts.push_back(body.toJson());
    co_await answerAfter(behaviour);
    auto response = responseWith<Json>(behaviour.status);
    if (response.isSuccessful()) response.body = Json{{"data", Json::object()}};
    co_return response;
  }
};

struct FakeClients : ApiClientsInterface {
  std::shared_ptr<FakeCore> broker = std::make_shared<FakeCore>();
  std::shared_ptr<FakeCore> logisticServer = std::make_shared<FakeCore>();
  std::shared_ptr<FakeOpen> open = std::make_shared<FakeOpen>();
  bool withBroker = true, withOpen = true;

  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override { return logisticServer; }
  std::shared_ptr<ulvi_api::Swagger> openapi() const override { return withOpen ? open : nullptr; }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& url) const override {
    if (url == kBroker && withBroker) return broker;
    if (url == kLogistic) return logisticServer;
    return nullptr;
  }
};

struct FakeTerminator : ApplicationTerminator {
  std::vector<TimePoint> calls;
  bool throws = false;
  base::async::Task<void> terminate() override {
    calls.push_back(base::async::Scheduler::current().now());
    if (throws) throw std::runtime_error("no running application to quit");
    co_return;
  }
};

class OrganizationAdminUseCaseTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    SecureStorageTest::SetUp();
    logger_.setCategoryStatus("USER", true);
    SourceKeys keys;
    keys.openapi = kOpenapi;
    keys.broker = kBroker;
    keys.logistic = kLogistic;
    keys.usesBroker = true;
    SourceKeys::setOverride(keys);
    auto o = options();
    o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<tevra::test::MemorySecureBackend>(vault);
    };
    auto storage = makeStorage(std::move(o));
    run(storage->init());
    TokenStore::Options t;
    t.isLinuxKiosk = [] { return true; };
    tokens_ = std::make_shared<TokenStore>(std::move(storage), std::move(t));
  }
  void TearDown() override {
    SourceKeys::setOverride(std::nullopt);
    SecureStorageTest::TearDown();
  }

  std::vector<OrganizationSummary> fetch(FetchOrganizationsForAdminUseCase::StatusCallback observer = {}) {
    FetchOrganizationsForAdminUseCase useCase(clients_);
    return run(useCase.execute(std::move(observer)));
  }

  std::shared_ptr<tevra::test::MemoryVault> vault_ = std::make_shared<tevra::test::MemoryVault>();
  std::shared_ptr<TokenStore> tokens_;
  std::shared_ptr<FakeClients> clients_ = std::make_shared<FakeClients>();
};

ulvicore::OrganizationName partner(std::string label, std::string name) {
  ulvicore::OrganizationName n;
  n.organizationLabel = std::move(label);
  n.erpPartnerName = std::move(name);
  return n;
}

// ---- the organization fetch ----

TEST_F(OrganizationAdminUseCaseTest, TheBrokerAndOpenApiListsMergeWithLogisticDisplayNames) {
  clients_->broker->report = Json::array({
      {{"label", "acme"}, {"displayName", "Acme"}, {"source", "ulvicore"}, {"onboardingPhase", "live"}},
      {{"label", "gamma"}, {"displayName", "gamma"}, {"source", "openapi"}},  // the open API's entry wins
      {{"displayName", "no label"}, {"source", "ulvicore"}},                  // skipped, the others merge
      {{"label", "solo"}, {"displayName", "solo"}},                           // no display name, "unknown"
      "not an organization",
  });
  clients_->open->labels = {"acme", "beta", "gamma", "delta", ""};
  clients_->logisticServer->names = {partner("beta", " Beta SA "), partner("gamma", "  "), partner("acme", "ERP")};

  const std::vector<OrganizationSummary> expected{
      {"acme", "Acme", "ulvicore", "live"},
      {"solo", std::nullopt, "unknown", std::nullopt},
      {"beta", " Beta SA ", "openapi", std::nullopt},
      {"gamma", std::nullopt, "openapi", std::nullopt},
      {"delta", std::nullopt, "openapi", std::nullopt},
  };
  const auto result = fetch();
  ASSERT_EQ(result.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(result[i].label, expected[i].label);
    EXPECT_EQ(result[i].displayName, expected[i].displayName);
    EXPECT_EQ(result[i].source, expected[i].source);
    EXPECT_EQ(result[i].onboardingPhase, expected[i].onboardingPhase);
  }
  EXPECT_TRUE(printed("FetchOrganizationsForAdminUseCase: broker organization without a label skipped"));
  EXPECT_TRUE(
      printed("FetchOrganizationsForAdminUseCase: 5 orgs (broker=3, openapi=4, 2 logistic erpPartnerName enrichments "
              "applied to openapi)"));

  // The broker's list may come as JSON text; text that is no list gives no broker entries.
  struct Case {
    Json body;
    std::size_t count;
  };
  const std::vector<Case> bodies{
      {Json(R"([{"label":"acme","source":"ulvicore"}])"), 4u}, {Json(R"({"label":"acme"})"), 4u}, {Json(42), 4u}};
  for (const auto& c : bodies) {
    SCOPED_TRACE(c.body.dump());
    clients_->broker->report = c.body;
    EXPECT_EQ(fetch().size(), c.count);
  }
  EXPECT_TRUE(printed("FetchOrganizationsForAdminUseCase: broker body string is not JSON list"));
  EXPECT_TRUE(printed("FetchOrganizationsForAdminUseCase: broker unexpected body type number"));
}

TEST_F(OrganizationAdminUseCaseTest, TheObserverSeesEachServerWaitThenReadyOrError) {
  clients_->broker->report = Json::array({{{"label", "acme"}, {"source", "ulvicore"}}});
  clients_->broker->behaviour.latency = Millis(300);
  clients_->open->labels = {"acme", "beta"};
  clients_->open->behaviour.latency = Millis(700);
  clients_->logisticServer->behaviour = Behaviour{Millis(600), 200, true};

  // Each snapshot as "name:status:elapsed".
  std::vector<std::vector<std::string>> seen;
  auto observer = [&](const std::vector<Json>& entries) {
    std::vector<std::string> snapshot;
    for (const auto& e : entries)
      snapshot.push_back(e["name"].get<std::string>() + ":" + e["status"].get<std::string>() + ":" +
                         std::to_string(e["elapsedMs"].get<std::int64_t>()));
    seen.push_back(snapshot);
  };
  const auto result = fetch(observer);

  const std::vector<std::vector<std::string>> expected{
      {"ULVICore Logistic:waiting:0", "ULVICore Broker:waiting:0", "OpenAPI:waiting:0"},
      {"ULVICore Logistic:waiting:250", "ULVICore Broker:waiting:250", "OpenAPI:waiting:250"},
      {"ULVICore Logistic:waiting:300", "ULVICore Broker:ready:300", "OpenAPI:waiting:300"},
      {"ULVICore Logistic:waiting:500", "ULVICore Broker:ready:300", "OpenAPI:waiting:500"},
      {"ULVICore Logistic:error:600", "ULVICore Broker:ready:300", "OpenAPI:waiting:600"},
      {"ULVICore Logistic:error:600", "ULVICore Broker:ready:300", "OpenAPI:ready:700"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(printed("FetchOrganizationsForAdminUseCase: ULVICore Logistic threw"));
  // The logistic failure costs only the display names.
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].label, "acme");
  EXPECT_EQ(result[0].source, "ulvicore");
  EXPECT_EQ(result[1].label, "beta");
  EXPECT_EQ(result[1].displayName, std::nullopt);
  // The 250 ms ticks stop with the fetch.
  EXPECT_EQ(scheduler_.pendingCount(), 0u);

  // A refusing server ends at "error" too, and the others' lists still merge.
  seen.clear();
  clients_->broker->behaviour.status = 503;
  clients_->logisticServer->behaviour = Behaviour{};
  clients_->logisticServer->names = {partner("beta", "Beta SA")};
  const auto withoutBroker = fetch(observer);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (std::vector<std::string>{"ULVICore Logistic:ready:100", "ULVICore Broker:error:300",
                                                   "OpenAPI:ready:700"}));
  ASSERT_EQ(withoutBroker.size(), 2u);
  EXPECT_EQ(withoutBroker[1].displayName, "Beta SA");
}

TEST_F(OrganizationAdminUseCaseTest, WithoutBrokerAndOpenApiNothingIsAskedNorReported) {
  clients_->withBroker = false;
  clients_->withOpen = false;
  bool called = false;
  EXPECT_TRUE(fetch([&](const std::vector<Json>&) { called = true; }).empty());
  EXPECT_FALSE(called);
  EXPECT_TRUE(printed("FetchOrganizationsForAdminUseCase: neither broker nor openapi available"));
}

// ---- the kiosk move ----

std::shared_ptr<User> kioskAccount(const std::string& oid) {
  return std::make_shared<User>(User::fromJson(Json{{"oid", oid}, {"username", "kiosk"}, {"role", 0}}));
}

TEST_F(OrganizationAdminUseCaseTest, TheKioskMovesOnEveryServerAndRestartsOnlyWhenOneAccepted) {
  struct Case {
    const char* name;
    int logisticStatus, brokerStatus, openStatus;
    bool brokerAdminJwt;
    bool restarts;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases{
      {"all accept", 200, 200, 200, true, true, std::nullopt},
      {"only the open API accepts", 403, 500, 200, true, true, std::nullopt},
      {"the broker without admin token is skipped", 200, 200, 200, false, true, std::nullopt},
      {"all refuse", 403, 200, 500, false, false,
       "Aucun serveur n'a accepté le changement d'organisation (Logistic: FAILED with status 403; Broker: No admin "
       "JWT found for Broker instance, skipping; OpenAPI: FAILED with status 500)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clients_ = std::make_shared<FakeClients>();
    clients_->logisticServer->behaviour = Behaviour{Millis(100), c.logisticStatus};
    clients_->broker->behaviour = Behaviour{Millis(400), c.brokerStatus};
    clients_->open->behaviour = Behaviour{Millis(250), c.openStatus};
    tokens_->setKioskUser(kLogistic, kioskAccount("k-log"));
    tokens_->setKioskUser(kBroker, kioskAccount("k-bro"));
    tokens_->setKioskUser(kOpenapi, kioskAccount("k-open"));
    tokens_->setUserJWT(kLogistic, "admin-log");
    if (c.brokerAdminJwt) {
      tokens_->setUserJWT(kBroker, "admin-bro");
    } else {
      tokens_->clearUserJWT(kBroker);
    }
    auto terminator = std::make_shared<FakeTerminator>();
    UpdateKioskDefaultOrganizationUseCase useCase({clients_, tokens_, terminator, nullptr, {}});
    UpdateKioskDefaultOrganizationParams params;
    params.kioskEmail = "kiosk@home";
    params.kioskOid = "k-log";
    params.organizationLabel = "beta";

    const TimePoint start = scheduler_.now();
    auto task = useCase.execute(params);
    // The three requests are out before any answer.
    EXPECT_EQ(clients_->logisticServer->userPosts,
              (std::vector<Json>{{{"oid", "k-log"}, {"organizationLabel", "beta"}}}));
    EXPECT_EQ(clients_->open->userPosts, (std::vector<Json>{{{"oid", "k-open"}, {"organizationLabel", "beta"}}}));
    EXPECT_EQ(clients_->broker->userPosts.size(), c.brokerAdminJwt ? 1u : 0u);
    if (c.brokerAdminJwt) {
      EXPECT_EQ(clients_->broker->userPosts[0], (Json{{"oid", "k-bro"}, {"organizationLabel", "beta"}}));
    }

    const auto result = run(std::move(task));
    if (c.restarts) {
      // 2 s after the last answer (the broker's at 400 ms, or the open API's at 250 ms when it is skipped).
      const Millis lastAnswer = c.brokerAdminJwt ? Millis(400) : Millis(250);
      ASSERT_EQ(terminator->calls.size(), 1u);
      EXPECT_EQ(terminator->calls[0] - start, lastAnswer + Millis(2000));
      EXPECT_EQ(result, UpdateKioskDefaultOrganizationResult::succeeded("Kiosk reset to beta. Restarting..."));
    } else {
      scheduler_.advance(Millis(10000));
      EXPECT_TRUE(terminator->calls.empty());
      EXPECT_EQ(result, UpdateKioskDefaultOrganizationResult::failure(*c.error));
      EXPECT_EQ(result.message, "Échec de la mise à jour");
    }
  }
  for (const auto& line : lines_) EXPECT_EQ(line.find("admin-"), std::string::npos) << line;
}

TEST_F(OrganizationAdminUseCaseTest, AKioskWithoutItsAccountOnAServerIsNotSentThereAndAFailedQuitIsReported) {
  tokens_->setKioskUser(kOpenapi, kioskAccount("k-open"));
  tokens_->setUserJWT(kLogistic, "admin-log");
  auto terminator = std::make_shared<FakeTerminator>();
  terminator->throws = true;
  UpdateKioskDefaultOrganizationUseCase useCase({clients_, tokens_, terminator, nullptr, {}});
  UpdateKioskDefaultOrganizationParams params;
  params.organizationLabel = "beta";
  const auto result = run(useCase.execute(params));

  EXPECT_TRUE(clients_->logisticServer->userPosts.empty());
  EXPECT_TRUE(clients_->broker->userPosts.empty());
  EXPECT_EQ(clients_->open->userPosts.size(), 1u);
  EXPECT_TRUE(printed("KIOSK_CONFIG: _tryUpdateInLogistic - No kiosk user found for Logistic instance"));
  EXPECT_EQ(terminator->calls.size(), 1u);
  EXPECT_TRUE(printed("KIOSK_CONFIG: _restartApplication - Error during restart"));
  EXPECT_EQ(result, UpdateKioskDefaultOrganizationResult::succeeded("Kiosk reset to beta. Restarting..."));
}

}  // namespace
}  // namespace ulvi::usecase
