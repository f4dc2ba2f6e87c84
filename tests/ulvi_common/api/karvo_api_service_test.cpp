/*
 * Tests the life cycle of the API clients that KarvoApiService builds, one per server URL, and the
 * agreement between its own map and the service locator. Most tests build a service over a fresh
 * factory, run initialize(), compare clients by identity, and some then dispose and rebuild.
 * Clients appear only after initialize(), and disposeClients() closes them and takes the service's
 * registrations back out of the locator. The last test sends real requests to a loopback server,
 * to see what the whole chain of interceptors and HTTP clients puts on the wire.
 */
#include "ulvi_common/api/karvo_api_service.h"

#include <gtest/gtest.h>

#include "base/async/glib_scheduler.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/api_service_injection.h"
#include "ulvi_common/api/dynamic_api_auth_interceptor.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/session_api_clients.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace ulvi::api::test {
namespace {

using ulvi_api::Swagger;
using ulvi_api::SwaggerPellam;
using ulvi_api::SwaggerUlvicore;

// The server URL is both the key in the service's map and the name of the registration in the
// locator, so these strings serve for both lookups.
const std::string kServiceOpenapi(defaults::openapiUrl);
const std::string kServiceLogistic(defaults::ulvicoreLogisticUrl);
const std::string kServiceBroker(defaults::ulvicoreBrokerEuUrl);
const std::string kServicePellam(defaults::pellamUrl);

class KarvoApiServiceTest : public ApiTest {
 protected:
  // Each call makes a separate factory over the fixture's one token store. Its function returns a
  // new HTTP client every time, and the system proxy is off so that the machine's settings cannot
  // come between the tests and the loopback server.
  std::shared_ptr<ApiClientFactory> factory() {
    ApiClientFactory::Options o;
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    return std::make_shared<ApiClientFactory>(tokens, o);
  }
  std::vector<std::string> keys() const { return service->clients().keys(); }

  // Has no factory yet, so a test that calls initialize() first puts a service built over
  // factory() here.
  std::unique_ptr<KarvoApiService> service = std::make_unique<KarvoApiService>(nullptr);
};

// The session's use cases see the service's current clients, also after a rebuild.
TEST_F(KarvoApiServiceTest, SessionClientViewsFollowTheService) {
  service = std::make_unique<KarvoApiService>(factory());
  // Shares no ownership: the pointer aliases an empty shared_ptr and merely points at the service.
  // The fixture's service must therefore outlive both views and must not be replaced in this test,
  // which is why the rebuild below disposes and initializes the same object.
  const std::shared_ptr<const KarvoApiService> held(std::shared_ptr<void>(), service.get());
  SessionApiClients session(held);
  LoginApiClients login(held);
  // The views can be made before the clients exist; they give null until the service is
  // initialized.
  EXPECT_EQ(session.logistic(), nullptr);
  EXPECT_EQ(login.openapi(), nullptr);

  run(service->initialize());
  EXPECT_EQ(session.logistic(), service->logistic());
  EXPECT_EQ(session.openapi(), service->openapi());
  EXPECT_EQ(session.ulvicoreClient(kServiceBroker), service->broker());
  EXPECT_EQ(login.logistic(), service->logistic());
  EXPECT_EQ(login.broker(), service->broker());
  EXPECT_EQ(login.openapi(), service->openapi());

  const auto before = session.logistic();
  service->disposeClients();
  run(service->initialize());
  // The view looks the client up again on each call. One that kept its first result would still
  // return the disposed client here.
  EXPECT_NE(session.logistic(), before);
  EXPECT_EQ(login.logistic(), service->logistic());
}

TEST_F(KarvoApiServiceTest, HoldsAndRegistersOneClientPerServerOfTheEdition) {
  service = std::make_unique<KarvoApiService>(factory());
  EXPECT_TRUE(service->clients().empty());
  run(service->initialize());  // loads the main edition itself

  // The order is checked as well as the content: openapi, logistic, broker, then pellam.
  EXPECT_EQ(keys(), (std::vector<std::string>{kServiceOpenapi, kServiceLogistic, kServiceBroker, kServicePellam}));
  ASSERT_NE(service->openapi(), nullptr);
  ASSERT_NE(service->logistic(), nullptr);
  ASSERT_NE(service->broker(), nullptr);
  EXPECT_NE(service->logistic(), service->broker());
  EXPECT_EQ(locator.get<Swagger>(kServiceOpenapi), service->openapi());
  EXPECT_EQ(locator.get<SwaggerUlvicore>(kServiceLogistic), service->logistic());
  EXPECT_EQ(locator.get<SwaggerUlvicore>(kServiceBroker), service->broker());
  EXPECT_EQ(locator.get<SwaggerPellam>(kServicePellam), service->client<SwaggerPellam>(kServicePellam));
  // A lookup with the wrong type gives null instead of a wrongly cast client.
  EXPECT_EQ(service->client<Swagger>(kServiceLogistic), nullptr);  // another type there

  // Each client has its own time-out client and the cache buster before the authentication interceptor.
  auto restClient = service->logistic()->client();
  EXPECT_NE(std::dynamic_pointer_cast<HttpClientWithTimeout>(restClient->httpClient()), nullptr);
  // Logistic and broker have the same client type but not the same HTTP client, so closing one
  // does not close the other's.
  EXPECT_NE(restClient->httpClient(), service->broker()->client()->httpClient());
  ASSERT_EQ(restClient->interceptors().size(), 2u);
  EXPECT_NE(dynamic_cast<rest::CacheBusterInterceptor*>(restClient->interceptors()[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<DynamicApiAuthInterceptor*>(restClient->interceptors()[1].get()), nullptr);
}

TEST_F(KarvoApiServiceTest, BrokerFollowsTheEditionSwitchAndTheConfiguration) {
  struct Case {
    std::string package;
    std::optional<std::string> brokerSetting;
    std::vector<std::string> keys;
  };
  // With "drenik" there is no broker entry, hence three keys. With "tevra" a setting that is still
  // the "__API_..._url__" text leaves the default broker URL in place, while a real URL replaces
  // it as the key. When the setting equals the logistic URL, both roles fall on one key and three
  // entries remain.
  const std::vector<Case> cases{
      {"drenik", std::nullopt, {kServiceOpenapi, kServiceLogistic, kServicePellam}},
      {"tevra", "", {kServiceOpenapi, kServiceLogistic, kServiceBroker, kServicePellam}},
      {"tevra", "__API_ulvicoreBrokerEu_url__", {kServiceOpenapi, kServiceLogistic, kServiceBroker, kServicePellam}},
      {"tevra",
       "https://broker.test.example.com",
       {kServiceOpenapi, kServiceLogistic, "https://broker.test.example.com", kServicePellam}},
      {"tevra", kServiceLogistic, {kServiceOpenapi, kServiceLogistic, kServicePellam}},  // one client serves both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package + " " + c.brokerSetting.value_or("(unset)"));
    if (c.brokerSetting)
      env_.set("API_ulvicoreBrokerEu_url", *c.brokerSetting);
    else
      env_.unset("API_ulvicoreBrokerEu_url");
    // A locator of its own for each case keeps registrations of one edition from being found in
    // the next. It is declared before the scope that installs it, so it is destroyed after that
    // scope ends.
    di::ServiceLocator fresh;
    di::ScopedServiceLocator scoped(fresh);
    // The edition and the broker setting are both in place before initialize(), which picks the
    // servers from them.
    runEdition(c.package);
    service = std::make_unique<KarvoApiService>(factory());
    run(service->initialize());
    EXPECT_EQ(keys(), c.keys);
    if (c.package == "drenik") {
      EXPECT_EQ(service->broker(), nullptr);
    } else {
      ASSERT_NE(service->broker(), nullptr);
      EXPECT_EQ(service->broker(), service->ulvicoreClient(service->activeBrokerUrl()));
    }
    if (c.brokerSetting == kServiceLogistic) {
      // The logistic client is kept for the broker: map and locator name the same one.
      EXPECT_EQ(fresh.get<SwaggerUlvicore>(kServiceLogistic), service->logistic());
      EXPECT_EQ(service->broker(), service->logistic());
    }
    // The service is a fixture member and outlives this case's locator, so it has to withdraw its
    // registrations while that locator still exists.
    service->disposeClients();
  }
}

TEST_F(KarvoApiServiceTest, ASecondInitializeKeepsTheClientsSoMapAndLocatorAgree) {
  service = std::make_unique<KarvoApiService>(factory());
  run(service->initialize());
  auto first = service->logistic();
  auto firstOpenapi = service->openapi();
  // Clients that are still open are kept, so pointers handed out earlier remain valid and the
  // locator's entries need no change.
  run(service->initialize());
  EXPECT_EQ(service->logistic(), first);
  EXPECT_EQ(service->openapi(), firstOpenapi);
  EXPECT_EQ(locator.get<SwaggerUlvicore>(kServiceLogistic), first);
  EXPECT_EQ(locator.get<Swagger>(kServiceOpenapi), firstOpenapi);
  EXPECT_FALSE(first->client()->isClosed());

  // A client closed behind the service's back is rebuilt, and the locator follows the map.
  first->client()->close();
  run(service->initialize());
  ASSERT_NE(service->logistic(), first);
  EXPECT_EQ(locator.get<SwaggerUlvicore>(kServiceLogistic), service->logistic());
  EXPECT_EQ(service->openapi(), firstOpenapi);
}

TEST_F(KarvoApiServiceTest, DisposeClosesAndUnregistersEverythingAndARebuildRegistersTheNewClients) {
  service = std::make_unique<KarvoApiService>(factory());
  // Clears what the setup logged, so that an empty history proves the dispose of an empty service
  // was silent.
  logger_.clearLogHistory();
  service->disposeClients();  // empty: nothing happens
  EXPECT_TRUE(logger_.logHistory().empty());

  run(service->initialize());
  // Both are held across the dispose, so their closed state can still be asked and the new client
  // cannot turn up at the same address, which would spoil the comparison at the end.
  auto old = service->logistic();
  auto oldHttp = std::dynamic_pointer_cast<HttpClientWithTimeout>(old->client()->httpClient());
  service->disposeClients();
  EXPECT_TRUE(service->clients().empty());
  EXPECT_EQ(service->openapi(), nullptr);
  EXPECT_EQ(service->logistic(), nullptr);
  EXPECT_EQ(service->broker(), nullptr);
  EXPECT_TRUE(old->client()->isClosed());
  EXPECT_TRUE(oldHttp->isClosed());
  // The locator throws for a missing name, whereas the service's own getters return null.
  EXPECT_THROW(locator.get<SwaggerUlvicore>(kServiceLogistic), di::ServiceLocatorError);
  EXPECT_THROW(locator.get<SwaggerPellam>(kServicePellam), di::ServiceLocatorError);

  run(service->initialize());
  ASSERT_NE(service->logistic(), nullptr);
  EXPECT_NE(service->logistic(), old);
  EXPECT_EQ(locator.get<SwaggerUlvicore>(kServiceLogistic), service->logistic());
  EXPECT_EQ(locator.get<Swagger>(kServiceOpenapi), service->openapi());
}

TEST_F(KarvoApiServiceTest, SomebodyElsesRegistrationIsLeftAlone) {
  service = std::make_unique<KarvoApiService>(factory());
  runEdition("tevra");
  // Comes from another factory and is registered first, so the name is taken when the service
  // initializes. The service must neither replace this entry nor remove it on dispose, since it
  // may withdraw only what it registered itself.
  auto mine = factory()->createOpenApiClient(kServiceOpenapi);
  locator.registerSingleton<Swagger>(mine, kServiceOpenapi);
  run(service->initialize());
  EXPECT_EQ(locator.get<Swagger>(kServiceOpenapi), mine);
  service->disposeClients();
  EXPECT_EQ(locator.get<Swagger>(kServiceOpenapi), mine);
}

TEST_F(KarvoApiServiceTest, TheLocatorBuildsTheServiceOverTheRegisteredTokenStore) {
  locator.registerSingleton<TokenStore>(tokens);
  // The token store is the one thing registered by hand; the factory and the service come from
  // this call. Both are singletons, and the service uses the very factory that the locator hands
  // out.
  registerApiService(locator);
  registerApiService(locator);  // a second call changes nothing
  auto registered = locator.get<KarvoApiService>();
  EXPECT_EQ(registered, locator.get<KarvoApiService>());
  EXPECT_EQ(registered->factory(), locator.get<ApiClientFactory>());
  EXPECT_EQ(registered->factory()->tokenStore(), tokens);
  // Getting the service from the locator does not initialize it, so it holds no clients yet.
  EXPECT_TRUE(registered->clients().empty());
}

TEST_F(KarvoApiServiceTest, RequestsOnTheWireCarryTheHeadersAndAPortalPageBecomes511) {
  tevra::test::FakeServer server;
  server.route("GET", "/user", tevra::test::Reply::json("{\"data\":[]}"));
  // Built by hand to give an HTML type with a portal-like page: leading spaces, an html tag and a
  // meta refresh.
  server.route("GET", "/version", [](const tevra::test::RecordedRequest&) {
    tevra::test::Reply r;
    r.headers = {{"Content-Type", "text/html"}};
    r.body = "  <html><meta http-equiv=refresh></html>";
    return r;
  });
  // The server's address has to be set before initialize() reads it. The JWT is stored under the
  // same base URL, which is how the logistic client's requests come to carry it.
  env_.set("API_ulvicoreLogistic_url", server.baseUrl());
  tokens->setUserJWT(server.baseUrl(), "user-jwt");
  runEdition("tevra");
  // Real time from here: the loopback server answers on the GLib loop.
  base::async::GlibScheduler glib;
  // Replaces the fixture's manual clock until the end of the test. From here tasks are driven with
  // driveGlib, because real socket traffic does not move with a manual clock.
  base::async::ScopedScheduler onGlib(glib);
  service = std::make_unique<KarvoApiService>(factory());
  tevra::test::driveGlib(service->initialize());
  // Makes sure the logistic client points at the loopback server before any request goes out.
  ASSERT_EQ(service->logistic(), service->ulvicoreClient(server.baseUrl()));

  auto users = tevra::test::driveGlib(service->logistic()->userGet());
  EXPECT_EQ(users.statusCode(), 200);
  const tevra::test::RecordedRequest seen = server.requestsTo("/user").at(0);
  EXPECT_EQ(seen.headers.get("Authorization"), "Bearer user-jwt");
  EXPECT_EQ(seen.headers.get("Accept"), "application/json");
  EXPECT_EQ(seen.headers.get("Content-type"), "application/json");

  auto version = tevra::test::driveGlib(service->logistic()->versionGet(std::nullopt));
  EXPECT_EQ(version.statusCode(), 511);
  EXPECT_FALSE(version.isSuccessful());
  // The call passed no argument, so the "_t=" in the query was added on the way out.
  EXPECT_NE(server.requestsTo("/version").at(0).query.find("_t="), std::string::npos);
  // Done while the server, the loop and its scheduler still exist; they are locals, and the
  // service outlives them.
  service->disposeClients();
}

}  // namespace
}  // namespace ulvi::api::test
