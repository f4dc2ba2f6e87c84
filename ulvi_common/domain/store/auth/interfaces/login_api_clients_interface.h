#pragma once

// The server clients the login use cases authenticate with, as the API service holds them: the core server's
// logistic instance, the client registered under the broker base URL, and the open API server. Each may be
// absent (no request is then sent to that server). The API service implements it; tests give fakes.

#include <memory>

namespace ulvi::ulvi_api {
class UlvicoreAccountOperations;
class OpenApiOperations;
}  // namespace ulvi::ulvi_api

namespace ulvi {

class LoginApiClientsInterface {
 public:
  virtual ~LoginApiClientsInterface() = default;
  virtual std::shared_ptr<ulvi_api::UlvicoreAccountOperations> logistic() const = 0;
  virtual std::shared_ptr<ulvi_api::UlvicoreAccountOperations> broker() const = 0;
  virtual std::shared_ptr<ulvi_api::OpenApiOperations> openapi() const = 0;
};

}  // namespace ulvi
