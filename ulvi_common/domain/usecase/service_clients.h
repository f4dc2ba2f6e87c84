#pragma once

// The clients of the API service (one per server base URL) as the fleet use cases take them: by base URL,
// and the configured open API and logistic clients. `apiServiceClients` answers from the service locator's
// KarvoApiService at each call; tests hand their own.

#include <memory>
#include <string>

namespace ulvi::ulvi_api {
class Swagger;
class SwaggerUlvicore;
}  // namespace ulvi::ulvi_api

namespace ulvi::usecase {

class ServiceClients {
 public:
  virtual ~ServiceClients() = default;
  // The client of that type held under `baseUrl`, or null.
  virtual std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreAt(const std::string& baseUrl) const = 0;
  virtual std::shared_ptr<ulvi_api::Swagger> openapiAt(const std::string& baseUrl) const = 0;
  // The configured clients, or null.
  virtual std::shared_ptr<ulvi_api::Swagger> openapi() const = 0;
  virtual std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const = 0;
};

// The API service registered in the service locator, looked up at each call; no clients without one.
std::shared_ptr<ServiceClients> apiServiceClients();

// `given`, else apiServiceClients().
inline std::shared_ptr<ServiceClients> clientsOr(const std::shared_ptr<ServiceClients>& given) {
  return given ? given : apiServiceClients();
}

}  // namespace ulvi::usecase
