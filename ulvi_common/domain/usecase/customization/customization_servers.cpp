#include "ulvi_common/domain/usecase/customization/customization_servers.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"

namespace ulvi::usecase {

std::shared_ptr<ulvi_api::UlvicoreReportOperations> CustomizationServers::chosenClient() const {
  if (auto b = broker()) return b;
  return logistic();
}

KarvoCustomizationServers::KarvoCustomizationServers(std::shared_ptr<const api::KarvoApiService> service,
                                                     std::shared_ptr<const TokenStore> tokens)
    : service_(std::move(service)), tokens_(std::move(tokens)) {}

std::shared_ptr<ulvi_api::UlvicoreReportOperations> KarvoCustomizationServers::broker() const {
  return service_ ? service_->broker() : nullptr;
}

std::shared_ptr<ulvi_api::UlvicoreReportOperations> KarvoCustomizationServers::logistic() const {
  return service_ ? service_->logistic() : nullptr;
}

std::string KarvoCustomizationServers::brokerUrl() const {
  return service_ ? service_->activeBrokerUrl() : std::string();
}

std::optional<std::string> KarvoCustomizationServers::userJwt(const std::string& baseUrl) const {
  if (!tokens_) return std::nullopt;
  auto jwt = tokens_->getUserJWT(baseUrl);
  if (!jwt || jwt->empty()) return std::nullopt;
  return jwt;
}

}  // namespace ulvi::usecase
