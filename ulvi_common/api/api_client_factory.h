#pragma once

// Builds the API clients of the servers, all the same way: a new plain HTTP client per API client wrapped in
// HttpClientWithTimeout, the cache buster and the authentication interceptor (in this order, so the cache
// buster's time parameter is part of the URL the authentication interceptor sees), and the generated service.

#include <functional>
#include <memory>
#include <string>

namespace base::net {
class HttpClient;
}
namespace ulvi {
class TokenStore;
}
namespace ulvi::ulvi_api {
class Swagger;
class SwaggerUlvicore;
class SwaggerPellam;
}  // namespace ulvi::ulvi_api

namespace ulvi::api {

class ApiClientFactory {
 public:
  struct Options {
    // A new plain HTTP client for each API client; default: a SoupHttpClient.
    std::function<std::shared_ptr<base::net::HttpClient>()> newHttpClient;
    // The Pellam API's fixed base URL; default: the edition's (the built-in default while no edition runs).
    std::function<std::string()> pellamUrl;
  };

  explicit ApiClientFactory(std::shared_ptr<TokenStore> tokenStore);
  ApiClientFactory(std::shared_ptr<TokenStore> tokenStore, Options options);

  // Each throws std::invalid_argument for a base URL that is not an absolute http(s) URL.
  std::shared_ptr<ulvi_api::Swagger> createOpenApiClient(const std::string& baseUrl) const;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> createUlvicoreClient(const std::string& baseUrl) const;
  std::shared_ptr<ulvi_api::SwaggerPellam> createPellamClient() const;

  std::string pellamUrl() const { return options_.pellamUrl(); }
  const std::shared_ptr<TokenStore>& tokenStore() const { return tokenStore_; }

 private:
  template <class Service>
  std::shared_ptr<Service> build(const std::string& baseUrl) const;

  std::shared_ptr<TokenStore> tokenStore_;
  Options options_;
};

}  // namespace ulvi::api
