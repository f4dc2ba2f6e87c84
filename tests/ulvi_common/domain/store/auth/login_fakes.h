#pragma once

// Fakes of the servers' authentication for the login use cases: a core-server and an open API client that
// answer POST /user/authenticate as a test tells them (status, user, failure, delay) and record every body,
// and the clients the API service holds. Users are read bound to the test's secure storage and password
// manager, so their passwords never reach the process's own storage.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/storage/preferences_file.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/open_api_operations.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_account_operations.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"
#include "ulvi_common/domain/usecase/auth/server_authentication.h"
#include "ulvi_common/security/password_manager.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace tevra::test::session {

// The data object of an authentication answer.
inline base::json::Json authData(const std::string& username, std::optional<std::int64_t> role,
                                 std::optional<std::string> organizationLabel, const std::string& jwt) {
  base::json::Json data{{"oid", "oid-" + username}, {"username", username}, {"jwt", jwt}};
  if (role) data["role"] = *role;
  if (organizationLabel) data["organizationLabel"] = *organizationLabel;
  return data;
}

// How one server answers: a status with a data object (2xx) or without, or a transport failure.
struct AuthAnswer {
  int status = 401;
  std::optional<base::json::Json> data;
  std::optional<std::string> failure;
  std::optional<Millis> delay;

  static AuthAnswer accept(base::json::Json d) { return {200, std::move(d), std::nullopt, std::nullopt}; }
  static AuthAnswer refuse(int s = 401) { return {s, std::nullopt, std::nullopt, std::nullopt}; }
  static AuthAnswer fail(std::string what) { return {0, std::nullopt, std::move(what), std::nullopt}; }
};

struct FakeCoreAuth : ulvi::ulvi_api::UlvicoreAccountOperations {
  AuthAnswer answer;
  std::vector<ulvicore::UserAuthenticateRequest> bodies;
  Call<ulvicore::ULVIResponseUserAuthenticateAnswer> userAuthenticatePost(
      ulvicore::UserAuthenticateRequest body) override {
    bodies.push_back(body);
    return respond(answer);
  }

 protected:
  ulvi::rest::RestClient& restClient() const override { throw std::logic_error("FakeCoreAuth has no client"); }

 private:
  static Call<ulvicore::ULVIResponseUserAuthenticateAnswer> respond(AuthAnswer a) {
    if (a.delay) co_await base::async::delay(*a.delay);
    if (a.failure) throw std::runtime_error(*a.failure);
    ulvi::rest::Response<ulvicore::ULVIResponseUserAuthenticateAnswer> r;
    r.http.status = a.status;
    if (r.isSuccessful()) {
      ulvicore::ULVIResponseUserAuthenticateAnswer envelope;
      if (a.data) envelope.data = ulvicore::UserAuthenticateAnswer::fromJson(*a.data);
      r.body = envelope;
    } else {
      r.error = "refused";
    }
    co_return r;
  }
};

struct FakeOpenapiAuth : ulvi::ulvi_api::OpenApiOperations {
  AuthAnswer answer;
  std::vector<openapi::UserAuthenticateRequest> bodies;
  Op<Json> userAuthenticatePost(openapi::UserAuthenticateRequest body) override {
    bodies.push_back(body);
    return respond(answer);
  }

 protected:
  ulvi::rest::RestClient& restClient() const override { throw std::logic_error("FakeOpenapiAuth has no client"); }

 private:
  static Op<Json> respond(AuthAnswer a) {
    if (a.delay) co_await base::async::delay(*a.delay);
    if (a.failure) throw std::runtime_error(*a.failure);
    ulvi::rest::Response<Json> r;
    r.http.status = a.status;
    if (r.isSuccessful()) {
      Json body = Json::object();
      if (a.data) body["data"] = *a.data;
      r.body = body;
    } else {
      r.error = "refused";
    }
    co_return r;
  }
};

struct FakeLoginApiClients : ulvi::LoginApiClientsInterface {
  std::shared_ptr<FakeCoreAuth> logisticClient = std::make_shared<FakeCoreAuth>();
  std::shared_ptr<FakeCoreAuth> brokerClient = std::make_shared<FakeCoreAuth>();
  std::shared_ptr<FakeOpenapiAuth> openapiClient = std::make_shared<FakeOpenapiAuth>();
  std::shared_ptr<ulvi::ulvi_api::UlvicoreAccountOperations> logistic() const override { return logisticClient; }
  std::shared_ptr<ulvi::ulvi_api::UlvicoreAccountOperations> broker() const override { return brokerClient; }
  std::shared_ptr<ulvi::ulvi_api::OpenApiOperations> openapi() const override { return openapiClient; }
};

// The session fixture with the servers' fakes, real preferences and users bound to the test's storage.
class LoginTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    preferences_ = std::make_shared<ulvi::SharedPreferenceHelper>(
        run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs" / "shared_preferences.json")));
  }

  ulvi::UserReader boundReader() {
    return [this](const base::json::Json& data) { return User::fromJson(data, *storage_, passwords_); };
  }
  // A user record as the servers' answers make them, bound to the test's storage.
  std::shared_ptr<User> boundUser(const std::string& username, std::optional<std::int64_t> role,
                                  std::optional<std::string> organizationLabel) {
    return std::make_shared<User>(boundReader()(authData(username, role, std::move(organizationLabel), "jwt")));
  }

  std::optional<bool> savedLoggedIn() const {
    return preferences_->preferences()->getBool(ulvi::SharedPreferenceHelper::kIsLoggedIn);
  }

  // The password manager exists before SetUp makes the storage, so it binds to one that forwards there.
  struct Forwarding : ulvi::KeyValueSecretStore {
    LoginTest* owner;
    explicit Forwarding(LoginTest* o) : owner(o) {}
    base::async::Task<std::optional<std::string>> read(std::string key) override {
      return owner->storage_->read(std::move(key));
    }
    base::async::Task<void> write(std::string key, std::string value) override {
      return owner->storage_->write(std::move(key), std::move(value));
    }
  };
  Forwarding forwarding_{this};
  ulvi::PasswordManager passwords_{forwarding_};
  std::shared_ptr<FakeLoginApiClients> api_ = std::make_shared<FakeLoginApiClients>();
  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences_;
};

}  // namespace tevra::test::session
