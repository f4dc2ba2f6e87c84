#include "ulvi_common/api/api_client_factory.h"

#include "base/net/soup_http_client.h"
#include "ulvi_common/api/dynamic_api_auth_interceptor.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::api {

ApiClientFactory::ApiClientFactory(std::shared_ptr<TokenStore> tokenStore)
    : ApiClientFactory(std::move(tokenStore), Options{}) {}

ApiClientFactory::ApiClientFactory(std::shared_ptr<TokenStore> tokenStore, Options options)
    : tokenStore_(std::move(tokenStore)), options_(std::move(options)) {
  if (!options_.newHttpClient) {
    options_.newHttpClient = [] { return std::make_shared<base::net::SoupHttpClient>(); };
  }
  if (!options_.pellamUrl) {
    options_.pellamUrl = [] {
      const KarvoApp* app = KarvoApp::currentApp();
      return app ? app->API_pellam_url() : std::string(defaults::pellamUrl);
    };
  }
}

template <class Service>
std::shared_ptr<Service> ApiClientFactory::build(const std::string& baseUrl) const {
  DynamicApiAuthInterceptor::Options authOptions;
  authOptions.pellamUrl = options_.pellamUrl;
  auto http = std::make_shared<HttpClientWithTimeout>(options_.newHttpClient());
  std::vector<std::shared_ptr<rest::Interceptor>> interceptors{
      std::make_shared<rest::CacheBusterInterceptor>(),
      std::make_shared<DynamicApiAuthInterceptor>(tokenStore_, authOptions)};
  return Service::create(baseUrl, std::move(http), std::move(interceptors));
}

std::shared_ptr<ulvi_api::Swagger> ApiClientFactory::createOpenApiClient(const std::string& baseUrl) const {
  return build<ulvi_api::Swagger>(baseUrl);
}

std::shared_ptr<ulvi_api::SwaggerUlvicore> ApiClientFactory::createUlvicoreClient(const std::string& baseUrl) const {
  return build<ulvi_api::SwaggerUlvicore>(baseUrl);
}

std::shared_ptr<ulvi_api::SwaggerPellam> ApiClientFactory::createPellamClient() const {
  return build<ulvi_api::SwaggerPellam>(options_.pellamUrl());
}

}  // namespace ulvi::api
