#include "ulvi_common/domain/usecase/service_clients.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::usecase {

namespace {

class KarvoServiceClients final : public ServiceClients {
 public:
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreAt(const std::string& baseUrl) const override {
    auto s = service();
    return s ? s->client<ulvi_api::SwaggerUlvicore>(baseUrl) : nullptr;
  }
  std::shared_ptr<ulvi_api::Swagger> openapiAt(const std::string& baseUrl) const override {
    auto s = service();
    return s ? s->client<ulvi_api::Swagger>(baseUrl) : nullptr;
  }
  std::shared_ptr<ulvi_api::Swagger> openapi() const override {
    auto s = service();
    return s ? s->openapi() : nullptr;
  }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override {
    auto s = service();
    return s ? s->logistic() : nullptr;
  }

 private:
  static std::shared_ptr<api::KarvoApiService> service() {
    return di::ServiceLocator::current().tryGet<api::KarvoApiService>();
  }
};

}  // namespace

std::shared_ptr<ServiceClients> apiServiceClients() {
  static const auto clients = std::make_shared<KarvoServiceClients>();
  return clients;
}

}  // namespace ulvi::usecase
