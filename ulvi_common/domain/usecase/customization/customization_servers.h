#pragma once

// What the customization use cases need of the servers: the core-server client of the broker instance and of
// the logistic instance, the configured broker base URL and the logged-in user's JWT for a base URL (never a
// kiosk JWT). `KarvoCustomizationServers` answers from the API service and the token store; tests give their
// own.

#include <memory>
#include <optional>
#include <string>

namespace ulvi {
class TokenStore;
}  // namespace ulvi

namespace ulvi::api {
class KarvoApiService;
}  // namespace ulvi::api

namespace ulvi::ulvi_api {
class UlvicoreReportOperations;
}  // namespace ulvi::ulvi_api

namespace ulvi::usecase {

class CustomizationServers {
 public:
  virtual ~CustomizationServers() = default;
  // The client held under the configured broker URL, or null.
  virtual std::shared_ptr<ulvi_api::UlvicoreReportOperations> broker() const = 0;
  virtual std::shared_ptr<ulvi_api::UlvicoreReportOperations> logistic() const = 0;
  // "API_ulvicoreBrokerEu_url" of the configuration, else the built-in broker URL.
  virtual std::string brokerUrl() const = 0;
  // None when absent or empty.
  virtual std::optional<std::string> userJwt(const std::string& baseUrl) const = 0;

  // The broker client, else the logistic one, else null.
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> chosenClient() const;
};

class KarvoCustomizationServers final : public CustomizationServers {
 public:
  KarvoCustomizationServers(std::shared_ptr<const api::KarvoApiService> service,
                            std::shared_ptr<const TokenStore> tokens);
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> broker() const override;
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> logistic() const override;
  std::string brokerUrl() const override;
  std::optional<std::string> userJwt(const std::string& baseUrl) const override;

 private:
  std::shared_ptr<const api::KarvoApiService> service_;
  std::shared_ptr<const TokenStore> tokens_;
};

}  // namespace ulvi::usecase
