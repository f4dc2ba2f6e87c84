#pragma once

// The server clients of the API service (one per server base URL), as the session's use cases take them.
// The API service implements it and is registered in the service locator under this type.

#include <memory>
#include <string>

namespace ulvi::ulvi_api {
class SwaggerUlvicore;
class Swagger;
}  // namespace ulvi::ulvi_api

namespace ulvi {

class ApiClientsInterface {
 public:
  virtual ~ApiClientsInterface() = default;
  // The core-server client registered under the edition's logistic base URL, or null.
  virtual std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const = 0;
  // The open API client registered under the edition's open API base URL, or null.
  virtual std::shared_ptr<ulvi_api::Swagger> openapi() const = 0;
  // The core-server client registered under `baseUrl` (the broker's base URL gives the broker client), or null.
  virtual std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& baseUrl) const = 0;
};

}  // namespace ulvi
