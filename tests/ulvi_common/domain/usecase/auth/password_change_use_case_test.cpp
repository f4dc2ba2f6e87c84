#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/usecase/auth/who_am_i_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/domain/usecase/auth/change_password_use_case_impl.h"

namespace tevra::test::session {
namespace {

class PasswordChangeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    run(tokenStore_->setUserCredentials("nurse@home.test", "old-secret", "home"));
  }

  void setBroker(bool uses) {
    ulvi::SourceKeys keys = ulvi::SourceKeys::current();
    keys.usesBroker = uses;
    ulvi::SourceKeys::setOverride(keys);
  }
  void migrated(bool m) { fleet_->current.set(organizationOn(m ? kLogistic : kOpenapi, "home")); }
  void holdOn(const std::string& url) { holdUser(url, makeUser("nurse@home.test", 2, "home")); }

  ulvi::ChangePasswordUseCaseImpl useCase() {
    ulvi::ChangePasswordUseCaseImpl::Deps deps;
    deps.clients = clients_;
    deps.tokenStore = tokenStore_;
    deps.errorDisplay = errorDisplay_;
    deps.fleetStore = fleet_;
    deps.scheduler = &scheduler_;
    return ulvi::ChangePasswordUseCaseImpl(std::move(deps));
  }

  // The use case's failure message, or "" when it succeeded.
  std::string change(std::string oldPassword = "old-secret", std::string newPassword = "new-secret") {
    auto uc = useCase();
    ulvi::ChangePasswordParams params{std::move(oldPassword), std::move(newPassword)};
    refusedCurrent_ = false;
    try {
      failedServers_ = run(uc.execute(std::move(params))).failedServers;
      return "";
    } catch (const ulvi::CurrentPasswordRefused& e) {
      refusedCurrent_ = true;
      return e.what();
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  std::optional<std::string> storedPassword() { return run(tokenStore_->getUserCredentials())["password"]; }

  std::size_t requests() const {
    return clients_->openapiClient->passwordCalls.size() + clients_->brokerClient->passwordCalls.size() +
           clients_->logisticClient->passwordCalls.size();
  }

  std::shared_ptr<FakeApiClients> clients_ = std::make_shared<FakeApiClients>();
  // Of the last change that succeeded.
  std::vector<std::string> failedServers_;
  // The last change failed for its current password (the dialog says so in its own words).
  bool refusedCurrent_ = false;
};

TEST_F(PasswordChangeTest, WithoutStoredCredentialsOrWithAWrongOldPasswordNothingIsSent) {
  holdOn(kLogistic);
  EXPECT_EQ(change("not-it"), "Old password incorrect");
  EXPECT_TRUE(refusedCurrent_);
  EXPECT_EQ(errorDisplay_->api, std::vector<std::int64_t>{1004});
  EXPECT_TRUE(printed("change_password_usecase: old password mismatch"));

  run(tokenStore_->clearUserCredentials());
  EXPECT_EQ(change(), "User not authenticated");
  EXPECT_FALSE(refusedCurrent_);
  EXPECT_EQ(errorDisplay_->api, (std::vector<std::int64_t>{1004, 1001}));
  EXPECT_EQ(requests(), 0u);
}

TEST_F(PasswordChangeTest, NotMigratedAsksTheOpenApiThenTheLogisticInstanceAndOneSuccessIsEnough) {
  migrated(false);
  holdOn(kOpenapi);
  holdOn(kBroker);
  holdOn(kLogistic);
  clients_->openapiClient->password = answering(500, "boom");
  clients_->logisticClient->password.body = R"({"data":true})";
  std::vector<std::string> order;
  clients_->openapiClient->password.onSend = [&] { order.push_back("OpenAPI"); };
  clients_->logisticClient->password.onSend = [&] { order.push_back("Logistic"); };

  EXPECT_EQ(change(), "");
  EXPECT_EQ(failedServers_, std::vector<std::string>{"OpenAPI"});
  EXPECT_EQ(order, (std::vector<std::string>{"OpenAPI", "Logistic"}));
  EXPECT_TRUE(clients_->brokerClient->passwordCalls.empty());
  ASSERT_EQ(clients_->logisticClient->passwordCalls.size(), 1u);
  EXPECT_EQ(clients_->logisticClient->passwordCalls[0].oldPassword, "old-secret");
  EXPECT_EQ(clients_->logisticClient->passwordCalls[0].password, "new-secret");
  EXPECT_EQ(clients_->openapiClient->passwordCalls[0].password, "new-secret");
  EXPECT_EQ(storedPassword(), "new-secret");
  EXPECT_TRUE(printed("change_password_usecase: Summary - Succeeded: Logistic, Failed: OpenAPI"));
  EXPECT_TRUE(printed("change_password_usecase: Local credentials updated"));
  // No password reaches the log.
  for (const auto& line : lines_) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(PasswordChangeTest, AChangeRefusedByTheBrokerAloneNamesOnlyTheBroker) {
  migrated(true);
  holdOn(kBroker);
  holdOn(kLogistic);
  clients_->brokerClient->password = answering(403, "refused");
  clients_->logisticClient->password.body = R"({"data":true})";
  EXPECT_EQ(change(), "");
  EXPECT_EQ(failedServers_, std::vector<std::string>{"Broker"});
  EXPECT_EQ(storedPassword(), "new-secret");
}

TEST_F(PasswordChangeTest, MigratedAsksTheBrokerOnlyWhereTheEditionUsesIt) {
  migrated(true);
  holdOn(kOpenapi);
  holdOn(kBroker);
  EXPECT_EQ(change(), "");
  EXPECT_EQ(clients_->brokerClient->passwordCalls.size(), 1u);
  EXPECT_TRUE(clients_->openapiClient->passwordCalls.empty());

  setBroker(false);
  EXPECT_EQ(change("new-secret", "newer-secret"), "No API available for password change");
  EXPECT_EQ(requests(), 1u);
  EXPECT_EQ(storedPassword(), "new-secret");
}

TEST_F(PasswordChangeTest, WhenEveryServerFailsTheLastFailureIsReported) {
  struct Case {
    const char* name;
    Scripted logistic;
    std::vector<std::int64_t> shown;
    std::string failure;
    bool current = false;  // a refusal of the current password
  };
  const std::vector<Case> cases{
      {"refused",
       answering(400, "weak password"),
       {1004},
       "Failed to change password in logistic: weak password",
       true},
      {"unauthorized", answering(401, "expired"), {1001}, "Failed to change password in logistic: expired"},
      {"unreachable", failing("connection refused"), {}, "connection refused"},
      {"silent for 30 s", silentFor(Millis(31000)), {}, "operation timed out"},
  };
  migrated(false);
  holdOn(kOpenapi);
  holdOn(kLogistic);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errorDisplay_->api.clear();
    // The open API fails first; the logistic instance's failure replaces its.
    clients_->openapiClient->password = answering(403, "no");
    clients_->logisticClient->password = c.logistic;
    EXPECT_EQ(change(), c.failure);
    EXPECT_EQ(refusedCurrent_, c.current);
    EXPECT_EQ(errorDisplay_->api, c.shown);
    EXPECT_EQ(storedPassword(), "old-secret");
  }
  EXPECT_TRUE(printed("change_password_usecase: Logistic exception"));
  EXPECT_TRUE(printed("change_password_usecase: OpenAPI failed with status 403"));
}

TEST_F(PasswordChangeTest, AServerWithoutClientCountsAsFailed) {
  migrated(false);
  holdOn(kLogistic);
  clients_->logisticClient = nullptr;
  EXPECT_EQ(change(), "Failed to change password in logistic: null");
  EXPECT_TRUE(printed("change_password_usecase: Logistic failed with status null"));
}

}  // namespace
}  // namespace tevra::test::session
