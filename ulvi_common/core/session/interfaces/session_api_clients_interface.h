#pragma once

// The API service's clients as the session's use cases take them: the core server's logistic and broker
// instances and the open API server, each absent when the API service holds no client for it. The API
// service implements it and is registered in the service locator under this type.

#include <memory>

namespace ulvi::services {
class Swagger;
class SwaggerUlvicore;
}  // namespace ulvi::services

namespace ulvi {

class SessionApiClientsInterface {
 public:
  virtual ~SessionApiClientsInterface() = default;
  // Registered under the edition's logistic base URL.
  virtual std::shared_ptr<services::SwaggerUlvicore> logistic() const = 0;
  // Registered under the configured broker base URL (only when the edition uses the broker instance).
  virtual std::shared_ptr<services::SwaggerUlvicore> broker() const = 0;
  // Registered under the edition's open API base URL.
  virtual std::shared_ptr<services::Swagger> openapi() const = 0;
};

}  // namespace ulvi
