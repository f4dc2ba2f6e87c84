#pragma once

// The server clients the login use cases authenticate with, as the API service holds them: the core server's
// logistic instance, the client registered under the broker base URL, and the open API server. Each may be
// absent (no request is then sent to that server). The API service implements it; tests give fakes.

#include <memory>

namespace ulvi::services {
class UlvicoreAccountOperations;
class OpenApiOperations;
}  // namespace ulvi::services

namespace ulvi {

class LoginApiClientsInterface {
 public:
  virtual ~LoginApiClientsInterface() = default;
  virtual std::shared_ptr<services::UlvicoreAccountOperations> logistic() const = 0;
  virtual std::shared_ptr<services::UlvicoreAccountOperations> broker() const = 0;
  virtual std::shared_ptr<services::OpenApiOperations> openapi() const = 0;
};

}  // namespace ulvi
