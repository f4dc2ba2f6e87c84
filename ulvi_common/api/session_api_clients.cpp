/*
 * Answers each lookup by asking the held API service again, without keeping the client it returns.
 */
#include "ulvi_common/api/session_api_clients.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::api {

std::shared_ptr<ulvi_api::SwaggerUlvicore> SessionApiClients::logistic() const { return service_->logistic(); }
std::shared_ptr<ulvi_api::Swagger> SessionApiClients::openapi() const { return service_->openapi(); }
std::shared_ptr<ulvi_api::SwaggerUlvicore> SessionApiClients::ulvicoreClient(const std::string& baseUrl) const {
  return service_->ulvicoreClient(baseUrl);
}

// Returning the client as its operations interface needs the complete client class, hence the
// service includes above. A null client becomes a null interface pointer, so callers must test the
// result.
std::shared_ptr<ulvi_api::UlvicoreAccountOperations> LoginApiClients::logistic() const { return service_->logistic(); }
std::shared_ptr<ulvi_api::UlvicoreAccountOperations> LoginApiClients::broker() const { return service_->broker(); }
std::shared_ptr<ulvi_api::OpenApiOperations> LoginApiClients::openapi() const { return service_->openapi(); }

}  // namespace ulvi::api
