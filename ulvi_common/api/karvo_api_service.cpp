/*
 * Builds the API clients of the configured servers and offers them through its own map, keyed by
 * base URL, and through the service locator. initialize makes sure an edition runs, then
 * initializeFromConfig passes each URL to keepOrBuild, which keeps an open client or hands a new
 * one to storeAndRegister. The getters look a client up by the URL configured at the time of the
 * call. registered_ records which locator entries were made here, so replacing and disposing take
 * back only those.
 */
#include "ulvi_common/api/karvo_api_service.h"

#include <stdexcept>

#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::api {

using ulvi_api::Swagger;
using ulvi_api::SwaggerPellam;
using ulvi_api::SwaggerUlvicore;

template <class T>
void KarvoApiService::storeAndRegister(const std::string& baseUrl, std::shared_ptr<T> client) {
  clients_.set(baseUrl, Client(client));
  auto& locator = di::ServiceLocator::current();
  // Our own earlier registration follows the map; someone else's registration stays.
  if (registered_.erase({std::type_index(typeid(T)), baseUrl}) > 0 && locator.isRegistered<T>(baseUrl)) {
    locator.unregister<T>(baseUrl);
  }
  // Someone else's registration is left in place and not recorded in registered_. The map then
  // holds the new client while the locator still names the other one.
  if (locator.isRegistered<T>(baseUrl)) return;
  locator.registerSingleton<T>(std::move(client), baseUrl);
  registered_.emplace(std::type_index(typeid(T)), baseUrl);
}

template <class T, class Make>
void KarvoApiService::keepOrBuild(const std::string& baseUrl, Make make) {
  // A client still open is kept: a second initialize must not leave the locator naming another client
  // than the map, nor two open clients per server.
  const std::shared_ptr<T> held = client<T>(baseUrl);
  // A new client is built when none of this type is held, when it has no REST client, or when that
  // one is closed.
  if (held && held->client() && !held->client()->isClosed()) return;
  storeAndRegister(baseUrl, make());
}

KarvoApiService::KarvoApiService(std::shared_ptr<ApiClientFactory> factory) : factory_(std::move(factory)) {}

const KarvoApp* KarvoApiService::app() const {
  // A null result is not kept: each call asks again until an edition runs, and from then on the
  // stored pointer is returned.
  if (!app_) app_ = KarvoApp::currentApp();
  return app_;
}

base::async::Task<void> KarvoApiService::initialize() {
  // The edition has to be up first, because initializeFromConfig throws std::logic_error without
  // one.
  if (!KarvoApp::currentApp()) co_await KarvoApp::initialize();
  co_await initializeFromConfig();
}

base::async::Task<void> KarvoApiService::initializeFromConfig() {
  const KarvoApp* edition = app();
  if (!edition) throw std::logic_error("KarvoApiService: no edition is running");
  const std::string openapiUrl = edition->API_openapi_url();
  keepOrBuild<Swagger>(openapiUrl, [&] { return factory_->createOpenApiClient(openapiUrl); });
  const std::string logisticUrl = edition->API_ulvicoreLogistic_url();
  keepOrBuild<SwaggerUlvicore>(logisticUrl, [&] { return factory_->createUlvicoreClient(logisticUrl); });
  if (edition->enable_API_ulvicoreBrokerEu()) {
    const std::string brokerUrl = activeBrokerUrl();
    // Logistic and broker clients share one type, so if both URLs are equal the open logistic
    // client is found and no second one is built.
    keepOrBuild<SwaggerUlvicore>(brokerUrl, [&] { return factory_->createUlvicoreClient(brokerUrl); });
  }
  keepOrBuild<SwaggerPellam>(factory_->pellamUrl(), [&] { return factory_->createPellamClient(); });
  co_return;
}

void KarvoApiService::disposeClients() {
  for (const std::string& baseUrl : clients_.keys()) {
    try {
      const Client* held = clients_.get(baseUrl);
      // Visits whichever service type is held. A missing service gives null, which skips the
      // closing but not the unregistering below.
      std::shared_ptr<rest::RestClient> rest =
          held ? std::visit([](const auto& service) { return service ? service->client() : nullptr; }, *held) : nullptr;
      if (rest) {
        // The cast gives null for any other kind of HTTP client; then only the REST client is
        // closed.
        if (auto http = std::dynamic_pointer_cast<HttpClientWithTimeout>(rest->httpClient())) http->close();
        rest->close();
      }
    } catch (const std::exception& e) {
      // Caught per client, so one failed close neither stops the loop nor keeps that client
      // registered.
      Logger::instance().syncerError("Fermeture du client API " + baseUrl, e);
    }
    unregisterClient(baseUrl);
  }
  clients_.clear();
}

void KarvoApiService::unregisterClient(const std::string& baseUrl) {
  auto& locator = di::ServiceLocator::current();
  auto takeBack = [&]<class T>(T*) {
    // erase returns 0 for a pair not registered here, and the locator is then left alone.
    if (registered_.erase({std::type_index(typeid(T)), baseUrl}) > 0) locator.unregister<T>(baseUrl);
  };
  // The null pointers only carry the type to the lambda. All three types are tried because the URL
  // alone does not tell which one was registered.
  takeBack(static_cast<Swagger*>(nullptr));
  takeBack(static_cast<SwaggerUlvicore*>(nullptr));
  takeBack(static_cast<SwaggerPellam*>(nullptr));
}

std::string KarvoApiService::activeBrokerUrl() const {
  // Read from the settings at each call and not stored, with the built-in URL as the default.
  return AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl);
}

std::shared_ptr<Swagger> KarvoApiService::openapi() const {
  const KarvoApp* edition = app();
  return edition ? client<Swagger>(edition->API_openapi_url()) : nullptr;
}

std::shared_ptr<SwaggerUlvicore> KarvoApiService::logistic() const {
  const KarvoApp* edition = app();
  return edition ? client<SwaggerUlvicore>(edition->API_ulvicoreLogistic_url()) : nullptr;
}

std::shared_ptr<SwaggerUlvicore> KarvoApiService::broker() const { return client<SwaggerUlvicore>(activeBrokerUrl()); }

}  // namespace ulvi::api
