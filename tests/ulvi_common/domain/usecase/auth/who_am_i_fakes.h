#pragma once

// Server clients for the who-am-I probe, the password change and the reset request: core-server and open API services
// whose whoami and password operations answer as scripted (status, raw body, failure, delay) and record the calls, and
// the API service's client lookup over them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"

namespace tevra::test::session {

// One scripted answer: a status with its raw text, or a thrown failure; after `delay` of virtual time.
struct Scripted {
  int status = 200;
  std::string body;
  std::optional<std::string> failure;
  std::optional<Millis> delay;
  // Runs when the request is sent (e.g. a logout that starts while it is out).
  std::function<void()> onSend;
};

inline Scripted answering(int status, std::string body) {
  Scripted s;
  s.status = status;
  s.body = std::move(body);
  return s;
}
inline Scripted failing(std::string failure) {
  Scripted s;
  s.failure = std::move(failure);
  return s;
}
inline Scripted silentFor(Millis delay) {
  Scripted s;
  s.delay = delay;
  return s;
}

// The response the REST core gives for `a`: decoded body for 2xx, the raw text as error otherwise.
template <class T, class Decode>
base::async::Task<ulvi::rest::Response<T>> respond(Scripted a, Decode decode) {
  if (a.onSend) a.onSend();
  // A silent server honours the caller's cancellation, so a timed-out call leaves no frame behind.
  if (a.delay) co_await base::async::delay(*a.delay, base::async::CancellationScope::current());
  if (a.failure) throw std::runtime_error(*a.failure);
  ulvi::rest::Response<T> r;
  r.http.status = a.status;
  r.http.body = a.body;
  r.bodyString = a.body;
  if (!r.isSuccessful()) {
    r.error = a.body;
  } else if (!a.body.empty()) {
    r.body = decode(base::json::Json::parse(a.body));
  }
  co_return r;
}

struct FakeCoreClient : ulvi::ulvi_api::SwaggerUlvicore {
  FakeCoreClient() : ulvi::ulvi_api::SwaggerUlvicore(nullptr) {}
  Scripted whoami;
  int whoamiCalls = 0;
  Scripted password;
  std::vector<ulvicore::UpdatePasswordRequest> passwordCalls;

  Call<ulvicore::ULVIResponseWhoAmIResponse> userWhoamiGet() override {
    ++whoamiCalls;
    return respond<ulvicore::ULVIResponseWhoAmIResponse>(
        whoami, [](const base::json::Json& j) { return ulvicore::ULVIResponseWhoAmIResponse::fromJson(j); });
  }
  Scripted reset;
  std::vector<ulvicore::CreateResetPasswordRequest> resetCalls;

  Call<ulvicore::ULVIResponseBoolean> userRsetPost(ulvicore::CreateResetPasswordRequest body) override {
    resetCalls.push_back(std::move(body));
    return respond<ulvicore::ULVIResponseBoolean>(
        reset, [](const base::json::Json& j) { return ulvicore::ULVIResponseBoolean::fromJson(j); });
  }
  Call<ulvicore::ULVIResponseBoolean> userPasswordPost(ulvicore::UpdatePasswordRequest body) override {
    passwordCalls.push_back(std::move(body));
    return respond<ulvicore::ULVIResponseBoolean>(
        password, [](const base::json::Json& j) { return ulvicore::ULVIResponseBoolean::fromJson(j); });
  }
};

struct FakeOpenApiClient : ulvi::ulvi_api::Swagger {
  FakeOpenApiClient() : ulvi::ulvi_api::Swagger(nullptr) {}
  Scripted whoami;
  int whoamiCalls = 0;
  Scripted password;
  std::vector<openapi::UpdatePasswordRequest> passwordCalls;

  Op<Json> userWhoamiGet() override {
    ++whoamiCalls;
    return respond<Json>(whoami, [](const Json& j) { return j; });
  }
  Op<Json> userPasswordPost(openapi::UpdatePasswordRequest body) override {
    passwordCalls.push_back(std::move(body));
    return respond<Json>(password, [](const Json& j) { return j; });
  }
};

// The API service's clients: any of the three may be dropped (set to null) to stand for "not registered".
struct FakeApiClients : ulvi::ApiClientsInterface {
  std::shared_ptr<FakeCoreClient> logisticClient = std::make_shared<FakeCoreClient>();
  std::shared_ptr<FakeCoreClient> brokerClient = std::make_shared<FakeCoreClient>();
  std::shared_ptr<FakeOpenApiClient> openapiClient = std::make_shared<FakeOpenApiClient>();

  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return logisticClient; }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return openapiClient; }
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& baseUrl) const override {
    if (baseUrl == kBroker) return brokerClient;
    if (baseUrl == kLogistic) return logisticClient;
    return nullptr;
  }
};

// A whoami answer of either server: the envelope's data with the token lifetime and the user.
inline std::string whoamiBody(const std::string& username, int role, const std::string& oid,
                              const std::string& expiresAt = "2026-12-15T08:00:00.000Z",
                              double secondsUntilExpiration = 3600) {
  base::json::Json user{{"username", username}, {"email", username}, {"oid", oid}, {"role", role}};
  base::json::Json data{{"user", user},
                        {"lastActionDateBeforeExtend", "2026-12-15T06:59:00.000Z"},
                        {"lastActionDateAfterExtend", "2026-12-15T07:00:00.000Z"},
                        {"secondsSinceLastAction", 60},
                        {"tokenExpiresAt", expiresAt},
                        {"secondsUntilExpiration", secondsUntilExpiration}};
  return base::json::Json{{"data", data}, {"status", 200}}.dump();
}

}  // namespace tevra::test::session
