/*
 * Signs a demonstration user in on the demo server's broker and supplies the loopback HTTP,
 * polling and event-stream services the kiosk tests run on. Both public sign-ins go through one
 * helper, which builds the API service, logs in, then fills the caller's token store and fake
 * session. A failed sign-in is recorded as a test failure and the service is still returned, so
 * callers check HasFailure() before going on.
 */
#include "tests/faults/support/demo_carer.h"

#include <gtest/gtest.h>

#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"

namespace tevra::faults {

// Makes a new client on each call. The system proxy is off so that proxy settings of the machine
// running the tests cannot divert loopback requests.
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions s;
  s.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(s);
}

namespace {

// The API service over loopback, initialized, with `username` signed in on the broker as `role` of
// `organization`.
std::shared_ptr<ulvi::api::KarvoApiService> signInOnBroker(tevra::demo::DemoServer& server,
                                                           const std::shared_ptr<ulvi::TokenStore>& tokens,
                                                           ulvi::test::FakeSession& session,
                                                           const std::string& username, int role,
                                                           const std::string& organization) {
  ulvi::api::ApiClientFactory::Options o;
  o.newHttpClient = [] { return loopbackHttp(); };
  auto apiService =
      std::make_shared<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, o));
  tevra::test::driveGlib(apiService->initialize());
  // The broker serves the core organizations (the logistic poll stands aside for it), as on a kiosk.
  const auto broker = apiService->broker();
  // ADD_FAILURE records the failure without leaving the function, and ASSERT_* cannot be used
  // where a value is returned, hence the explicit returns here and below.
  if (!broker) {
    ADD_FAILURE() << "no broker API";
    return apiService;
  }
  auto login = tevra::test::driveGlib(
      broker->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
  // Checked before the body is dereferenced: a refused login leaves the token store and the
  // session as they were.
  if (login.statusCode() != 200) {
    ADD_FAILURE() << "the demonstration login of " << username << " was refused: " << login.bodyString;
    return apiService;
  }
  // Token and user are filed under the same broker URL; another server needs its own entries.
  tokens->setUserJWT(server.brokerUrl(), *login.body->data->jwt);
  // Only the oid comes from the login answer; role and organization are the caller's, and must be
  // those of the account.
  session.users.set(server.brokerUrl(), ulvi::test::FleetWorld::makeUser({{"oid", *login.body->data->oid},
                                                                          {"role", role},
                                                                          {"organizationLabel", organization},
                                                                          {"username", username}}));
  return apiService;
}

}  // namespace

std::shared_ptr<ulvi::api::KarvoApiService> signInDemoCarer(tevra::demo::DemoServer& server,
                                                            const std::shared_ptr<ulvi::TokenStore>& tokens,
                                                            ulvi::test::FakeSession& session) {
  return signInOnBroker(server, tokens, session, "infirmier@tilleuls.demo.example", 2, "tilleuls");
}

std::shared_ptr<ulvi::api::KarvoApiService> signInDemoAdmin(tevra::demo::DemoServer& server,
                                                            const std::shared_ptr<ulvi::TokenStore>& tokens,
                                                            ulvi::test::FakeSession& session,
                                                            const std::string& organization) {
  // The one argument picks both the account and the session user's organization, which keeps them
  // matched.
  return signInOnBroker(server, tokens, session, "admin@" + organization + ".demo.example", 4, organization);
}

ulvi::syncer::FleetPollServices loopbackPollServices() {
  ulvi::syncer::FleetPollServices services;
  services.http = loopbackHttp();
  // Ignores the URL and gives every server the default decision; a test of back-off puts its own
  // gate here.
  services.connectionGate = [](std::string_view) { return ulvi::ConnectionAttemptDecision{}; };
  // The co_return makes the lambda a coroutine, so callers get a task that loads nothing.
  services.loadMessages = []() -> base::async::Task<void> { co_return; };
  return services;
}

// Changes only these members, so a connection gate set by the caller is kept.
void useLoopbackStream(ulvi::sse::EventStreamServices& services) {
  services.commands.isLinuxKiosk = [] { return false; };
  services.commands.httpClient = [] { return loopbackHttp(); };
  services.sseTool = [] { return std::string("tevra"); };
  services.fetchMessages = []() -> base::async::Task<void> { co_return; };
}

}  // namespace tevra::faults
