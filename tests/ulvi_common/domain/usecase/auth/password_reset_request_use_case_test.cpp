#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/usecase/auth/who_am_i_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_proxy_interface.h"
#include "ulvi_common/domain/usecase/auth/reset_password_request_use_case_impl.h"

namespace tevra::test::session {
namespace {

struct FakeResetProxy : ulvi::ResetPasswordProxyInterface {
  std::vector<ulvi::ResetPasswordRequestParams> calls;
  bool answer = true;
  base::async::Task<bool> sendResetRequest(ulvi::ResetPasswordRequestParams params) override {
    calls.push_back(std::move(params));
    co_return answer;
  }
};

using PasswordResetRequestTest = SessionTest;

TEST_F(PasswordResetRequestTest, GoesDirectlyToTheLogisticInstanceElseThroughTheOpenApiProxy) {
  struct Case {
    const char* name;
    bool hasLogistic;
    bool offline;
    Scripted direct;
    bool hasProxy;
    bool proxyAnswer;
    std::size_t directCalls, proxyCalls;
    bool fails;
    // The popups: generic kinds, then server codes.
    std::vector<std::string> generic;
    std::vector<std::int64_t> api;
  };
  const std::vector<Case> cases{
      {"direct success", true, false, answering(200, R"({"data":true})"), true, true, 1, 0, false, {}, {}},
      {"direct refused, proxy reaches", true, false, answering(500, "down"), true, true, 1, 1, false, {"server"}, {}},
      {"no such user, proxy reaches", true, false, answering(404, "{}"), true, true, 1, 1, false, {}, {7005}},
      {"direct throws, proxy reaches", true, false, failing("connection reset"), true, true, 1, 1, false, {}, {}},
      {"logistic marked offline", true, true, answering(200, "{}"), true, true, 0, 1, false, {}, {}},
      {"direct refused, no proxy",
       true,
       false,
       answering(500, "down"),
       false,
       true,
       1,
       0,
       true,
       {"server", "server"},
       {}},
      {"both ways fail", true, false, answering(503, "down"), true, false, 1, 1, true, {"server", "server"}, {}},
      {"no logistic client", false, false, answering(200, "{}"), true, true, 0, 0, true, {"server"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clients = std::make_shared<FakeApiClients>();
    auto logistic = clients->logisticClient;
    if (!c.hasLogistic) clients->logisticClient = nullptr;
    logistic->reset = c.direct;
    auto proxy = std::make_shared<FakeResetProxy>();
    proxy->answer = c.proxyAnswer;
    errorDisplay_->generic.clear();
    errorDisplay_->api.clear();

    ulvi::ResetPasswordRequestUseCaseImpl::Deps deps;
    deps.clients = clients;
    deps.errorDisplay = errorDisplay_;
    if (c.hasProxy) deps.proxy = proxy;
    deps.logisticOffline = [&] { return c.offline; };
    ulvi::ResetPasswordRequestUseCaseImpl useCase(std::move(deps));
    ulvi::ResetPasswordRequestParams params{"nurse@home.test", "fr", "https://app.example.test"};

    if (c.fails) {
      EXPECT_THROW(run(useCase.execute(params)), std::runtime_error);
    } else {
      EXPECT_NO_THROW(run(useCase.execute(params)));
    }
    EXPECT_EQ(errorDisplay_->generic, c.generic);
    EXPECT_EQ(errorDisplay_->api, c.api);
    EXPECT_EQ(logistic->resetCalls.size(), c.directCalls);
    EXPECT_EQ(proxy->calls.size(), c.proxyCalls);
    if (!logistic->resetCalls.empty()) {
      EXPECT_EQ(logistic->resetCalls[0].email, "nurse@home.test");
      EXPECT_EQ(logistic->resetCalls[0].language, "fr");
      EXPECT_EQ(logistic->resetCalls[0].baseUrlPrefix, "https://app.example.test");
    }
    if (!proxy->calls.empty()) {
      EXPECT_EQ(proxy->calls[0].email, "nurse@home.test");
    }
  }
}

}  // namespace
}  // namespace tevra::test::session
