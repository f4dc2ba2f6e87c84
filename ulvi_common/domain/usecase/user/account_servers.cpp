#include "ulvi_common/domain/usecase/user/account_servers.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::usecase {

AccountServers currentAccountServers() {
  AccountServers servers;
  const KarvoApp* app = KarvoApp::currentApp();
  servers.editionActive = app != nullptr;
  servers.brokerEnabled = app && app->enable_API_ulvicoreBrokerEu();
  servers.openapiUrl = app ? app->API_openapi_url() : defaultOpenapiUrl();
  if (app) servers.logisticUrl = app->API_ulvicoreLogistic_url();
  auto service = di::ServiceLocator::current().tryGet<api::KarvoApiService>();
  if (service) {
    servers.brokerUrl = service->activeBrokerUrl();
    servers.broker = service->ulvicoreClient(servers.brokerUrl);
    servers.logistic = service->logistic();
    servers.openapi = service->openapi();
  }
  return servers;
}

AccountServers serversFrom(const AccountServersSource& source) { return source ? source() : currentAccountServers(); }

std::shared_ptr<ErrorDisplayServiceInterface> accountPopups() {
  if (auto given = di::ServiceLocator::current().tryGet<ErrorDisplayServiceInterface>()) return given;
  static const auto adapter = std::make_shared<ErrorDisplayServiceAdapter>();
  return adapter;
}

std::string defaultOpenapiUrl() { return std::string(defaults::openapiUrl); }

std::string redactedToken(std::string_view token) {
  std::string text = "<" + std::to_string(token.size()) + " chars";
  // A short token would be mostly given away by its start.
  if (token.size() >= 16) text += ", " + std::string(token.substr(0, 4)) + "…";
  return text + ">";
}

std::string withoutSecret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  const std::string mask = redactedToken(secret);
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + mask.size())) {
    text.replace(at, secret.size(), mask);
  }
  return text;
}

}  // namespace ulvi::usecase
