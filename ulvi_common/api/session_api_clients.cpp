#include "ulvi_common/api/session_api_clients.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::api {

std::shared_ptr<services::SwaggerUlvicore> SessionApiClients::logistic() const { return service_->logistic(); }
std::shared_ptr<services::Swagger> SessionApiClients::openapi() const { return service_->openapi(); }
std::shared_ptr<services::SwaggerUlvicore> SessionApiClients::ulvicoreClient(const std::string& baseUrl) const {
  return service_->ulvicoreClient(baseUrl);
}

std::shared_ptr<services::UlvicoreAccountOperations> LoginApiClients::logistic() const { return service_->logistic(); }
std::shared_ptr<services::UlvicoreAccountOperations> LoginApiClients::broker() const { return service_->broker(); }
std::shared_ptr<services::OpenApiOperations> LoginApiClients::openapi() const { return service_->openapi(); }

}  // namespace ulvi::api
