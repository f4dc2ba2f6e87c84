#pragma once

#include <functional>

// The customization use cases and stores against one loopback FakeServer: the broker's base URL is "/core"
// (its client the use-case fixture's), a logistic one "/logistic", a user JWT per base URL that the test sets,
// a current organization the test switches, HTTP requests of the plain use cases recorded as sent, and the
// log lines of a logger of the test's own. Declarations only; the bodies are in customization_fixture.cpp.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/net/http_client.h"
#include "base/rx/observable.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/usecase/customization/customization_servers.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase::test {

struct FakeCustomizationServers : CustomizationServers {
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> brokerClient;
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> logisticClient;
  std::string brokerBaseUrl;
  std::map<std::string, std::string> jwts;

  std::shared_ptr<ulvi_api::UlvicoreReportOperations> broker() const override { return brokerClient; }
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> logistic() const override { return logisticClient; }
  std::string brokerUrl() const override { return brokerBaseUrl; }
  std::optional<std::string> userJwt(const std::string& baseUrl) const override;
};

struct FakeCurrentOrganization : CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
  void select(const std::string& label);
  void selectNone();
};

// Forwards to a loopback client and keeps the URLs as sent (the server decodes the paths it records).
struct RecordingHttp : base::net::HttpClient {
  std::shared_ptr<base::net::HttpClient> inner;
  std::vector<std::string> urls;
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override;
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override;
};

class CustomizationTest : public UseCaseTest {
 protected:
  CustomizationTest();
  ~CustomizationTest() override;

  // The stores over the real use cases, made on first use.
  CustomizationStore& store();
  WifiConfigurationStore& wifi();

  // Every log line (message and error text), to look for what must never be there.
  std::vector<std::string> loggedTexts() const;
  bool logged(const std::string& message) const;

  const std::string logisticUrl = server.url("/logistic");
  std::shared_ptr<FakeCustomizationServers> servers = std::make_shared<FakeCustomizationServers>();
  std::shared_ptr<FakeCurrentOrganization> organizations = std::make_shared<FakeCurrentOrganization>();
  std::shared_ptr<RecordingHttp> http = std::make_shared<RecordingHttp>();
  Logger logger;
  Logger* previousLogger = nullptr;
  // Whether the session's role may read customizations, as the store is made with it (none: always).
  std::function<bool()> mayRead;
  std::shared_ptr<CustomizationStore> store_;
  std::shared_ptr<WifiConfigurationStore> wifi_;
};

}  // namespace ulvi::usecase::test
