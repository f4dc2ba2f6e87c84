#pragma once

// The API service's clients as the session's use cases take them. Lookups happen at each call, so a rebuild
// of the clients (after a restart of the syncers) is seen at once.

#include <memory>
#include <string>

#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"

namespace ulvi::api {

class KarvoApiService;

class SessionApiClients final : public ApiClientsInterface {
 public:
  explicit SessionApiClients(std::shared_ptr<const KarvoApiService> service) : service_(std::move(service)) {}
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override;
  std::shared_ptr<ulvi_api::Swagger> openapi() const override;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& baseUrl) const override;

 private:
  std::shared_ptr<const KarvoApiService> service_;
};

class LoginApiClients final : public LoginApiClientsInterface {
 public:
  explicit LoginApiClients(std::shared_ptr<const KarvoApiService> service) : service_(std::move(service)) {}
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> logistic() const override;
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> broker() const override;
  std::shared_ptr<ulvi_api::OpenApiOperations> openapi() const override;

 private:
  std::shared_ptr<const KarvoApiService> service_;
};

}  // namespace ulvi::api
