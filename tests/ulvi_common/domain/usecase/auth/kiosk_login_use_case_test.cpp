#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/login_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/domain/usecase/auth/login_kiosk_case_impl.h"

namespace tevra::test::session {
namespace {

class KioskLoginUseCaseTest : public LoginTest {
 protected:
  ulvi::LoginKioskCaseImpl makeUseCase() {
    ulvi::LoginKioskCaseOptions o;
    o.readUser = boundReader();
    return ulvi::LoginKioskCaseImpl(api_, tokenStore_, preferences_, std::move(o));
  }
  std::shared_ptr<User> login(ulvi::LoginKioskCaseImpl& useCase) {
    ulvi::LoginParams params{"kiosk@example.com", "kiosk-secret", "org-a"};
    return run(useCase.execute(params));
  }
};

TEST_F(KioskLoginUseCaseTest, PrefersTheLogisticRecordAndGivesEveryAcceptingServerItsKioskJwt) {
  api_->logisticClient->answer = AuthAnswer::accept(authData("kiosk-logistic", 0, "org-a", "jwt-l"));
  api_->openapiClient->answer = AuthAnswer::accept(authData("kiosk-open", 0, "org-a", "jwt-o"));
  auto useCase = makeUseCase();
  auto record = login(useCase);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->username(), "kiosk-logistic");

  // The label the caller passed never reaches the servers.
  EXPECT_EQ(api_->logisticClient->bodies.at(0).organizationLabel, "*");
  EXPECT_EQ(api_->brokerClient->bodies.at(0).organizationLabel, "*");
  EXPECT_EQ(api_->openapiClient->bodies.at(0).organizationLabel, "*");
  EXPECT_EQ(api_->openapiClient->bodies.at(0).password, "kiosk-secret");

  EXPECT_EQ(tokenStore_->kioskJwts().keys(), (std::vector<std::string>{kOpenapi, kLogistic}));
  EXPECT_EQ(tokenStore_->getKioskJWT(kLogistic), "jwt-l");
  EXPECT_EQ(tokenStore_->getKioskUser(kOpenapi)->username(), "kiosk-open");
  EXPECT_TRUE(tokenStore_->users().empty());
  EXPECT_EQ(tokenStore_->kioskUsername(), "kiosk-logistic");
  EXPECT_EQ(run(storage_->read("kiosk_password")), "kiosk-secret");
  EXPECT_EQ(run(storage_->read("kiosk_organizationLabel")), "*");
  EXPECT_EQ(savedLoggedIn(), true);
  EXPECT_TRUE(printed("LoginKioskCase: Stored Logistic kiosk user and JWT for " + kLogistic));
  EXPECT_TRUE(printed("LoginKioskCase: OpenAPI kiosk user OID: oid-kiosk-open"));
}

TEST_F(KioskLoginUseCaseTest, AsksTheServersOneAfterTheOtherAndTakesTheOpenApiRecordWhenItIsTheOnlyOne) {
  api_->logisticClient->answer = AuthAnswer::fail("unreachable");
  api_->logisticClient->answer.delay = Millis(1000);
  api_->brokerClient->answer = AuthAnswer::refuse(401);
  api_->brokerClient->answer.delay = Millis(1000);
  api_->openapiClient->answer = AuthAnswer::accept(authData("kiosk-open", 0, "org-a", "jwt-o"));
  api_->openapiClient->answer.delay = Millis(1000);
  auto useCase = makeUseCase();
  const auto start = scheduler_.now();
  auto record = login(useCase);
  EXPECT_EQ(scheduler_.now() - start, Millis(3000));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->username(), "kiosk-open");
  EXPECT_EQ(tokenStore_->kioskJwts().keys(), (std::vector<std::string>{kOpenapi}));
  EXPECT_TRUE(printed("login_usecase loginKiosk logistic error"));
  EXPECT_TRUE(errorDisplay_->generic.empty());
}

TEST_F(KioskLoginUseCaseTest, NoAcceptingServerFailsWithInvalidUserAndLeavesTheKioskHalfAlone) {
  holdKioskUser(kLogistic, makeUser("old-kiosk", 0, "org-a"));
  api_->openapiClient->answer = AuthAnswer::accept(base::json::Json());
  api_->openapiClient->answer.data.reset();  // 2xx without data: no record
  auto useCase = makeUseCase();
  ulvi::LoginParams params{"kiosk", "wrong", "*"};
  try {
    run(useCase.execute(params));
    FAIL() << "expected Invalid user";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid user");
  }
  EXPECT_EQ(tokenStore_->kioskJwts().keys(), (std::vector<std::string>{kLogistic}));
  EXPECT_EQ(tokenStore_->getKioskUser(kLogistic)->username(), "old-kiosk");
  EXPECT_EQ(run(storage_->read("kiosk_password")), std::nullopt);
  EXPECT_EQ(savedLoggedIn(), std::nullopt);
  EXPECT_TRUE(printed("login_usecase loginKiosk openapi error"));
}

TEST_F(KioskLoginUseCaseTest, NoServerDecidingIsNotARefusal) {
  // Transport failures and server errors say nothing about the credentials.
  api_->logisticClient->answer = AuthAnswer::fail("connection refused");
  api_->brokerClient->answer = AuthAnswer::refuse(503);
  api_->openapiClient->answer = AuthAnswer::fail("timed out");
  auto useCase = makeUseCase();
  ulvi::LoginParams params{"kiosk", "secret", "*"};
  EXPECT_THROW(run(useCase.execute(params)), ulvi::KioskServersUnreachableError);
  api_->brokerClient->answer = AuthAnswer::refuse(401);
  try {
    run(useCase.execute(params));
    FAIL() << "expected Invalid user";
  } catch (const ulvi::KioskServersUnreachableError&) {
    FAIL() << "a refusal counted as no answer";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid user");
  }
}

}  // namespace
}  // namespace tevra::test::session
