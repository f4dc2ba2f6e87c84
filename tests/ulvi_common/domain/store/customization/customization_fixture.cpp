/*
 * Builds the setting that the customization tests run in: real use cases and stores whose servers,
 * current organization and logger are replaced by the test's own. A test fills in the fakes first
 * and then calls store() or wifi(), which make the stores once and hand back the same ones
 * afterwards. Requests of the status use case go through the recording client, while those of the
 * broker client do not pass through it.
 */
#include "tests/ulvi_common/domain/store/customization/customization_fixture.h"

#include "base/net/soup_http_client.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"

namespace ulvi::usecase::test {

std::optional<std::string> FakeCustomizationServers::userJwt(const std::string& baseUrl) const {
  // A missing entry and an empty token both give nullopt, so a test may write "" to mean no
  // session.
  const auto it = jwts.find(baseUrl);
  if (it == jwts.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

void FakeCurrentOrganization::select(const std::string& label) {
  // A new record is made on each call, so selecting "acme" twice still puts a different pointer in
  // the observable.
  auto organization = std::make_shared<ObservableOrganization>();
  organization->setOrganizationLabel(label);
  current.set(organization);
}

void FakeCurrentOrganization::selectNone() { current.set(nullptr); }

base::async::Task<base::net::HttpResponse> RecordingHttp::send(base::net::HttpRequest request) {
  // The URL is read before the request is moved into the inner client.
  urls.push_back(request.url);
  return inner->send(std::move(request));
}

base::async::Task<std::unique_ptr<base::net::HttpStream>> RecordingHttp::openStream(base::net::HttpRequest request) {
  urls.push_back(request.url);
  return inner->openStream(std::move(request));
}

CustomizationTest::CustomizationTest() {
  for (auto c : {"USE_CASE", "USER"}) logger.setCategoryStatus(c, true);
  previousLogger = Logger::setInstance(&logger);
  base::net::SoupHttpClientOptions options;
  // The server is on loopback, so a proxy configured on the machine must stay out of the way.
  options.useSystemProxy = false;
  http->inner = std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>(options));
  servers->brokerClient = locator.get<ulvi_api::SwaggerUlvicore>(coreUrl);
  servers->brokerBaseUrl = coreUrl;
}

CustomizationTest::~CustomizationTest() {
  // The stores go while the test's logger is still installed, and the previous logger comes back
  // before that member is destroyed.
  wifi_.reset();
  store_.reset();
  Logger::setInstance(previousLogger);
}

CustomizationStore& CustomizationTest::store() {
  if (!store_) {
    // mayRead is handed over here, so a test sets it before its first call to store() or wifi().
    CustomizationStore::UseCases useCases{std::make_shared<GetCustomizationsUseCase>(servers),
                                          std::make_shared<GetCustomizationStatusUseCase>(servers, http),
                                          std::make_shared<CreateCustomizationUseCase>(servers),
                                          std::make_shared<UpdateCustomizationUseCase>(servers),
                                          std::make_shared<DeleteCustomizationUseCase>(servers)};
    store_ = CustomizationStore::create(organizations, std::move(useCases), mayRead);
  }
  return *store_;
}

WifiConfigurationStore& CustomizationTest::wifi() {
  if (!wifi_) {
    // Called for its effect: it fills store_, which would otherwise be null in the next line.
    store();
    wifi_ = WifiConfigurationStore::create(store_, organizations);
  }
  return *wifi_;
}

std::vector<std::string> CustomizationTest::loggedTexts() const {
  std::vector<std::string> out;
  for (const auto& e : logger.logHistory()) {
    out.push_back(e.message);
    if (e.error) out.push_back(*e.error);
    out.push_back(e.fullMessage);
  }
  return out;
}

bool CustomizationTest::logged(const std::string& message) const {
  // The message must be equal as a whole; a part of it does not match.
  for (const auto& e : logger.logHistory())
    if (e.message == message) return true;
  return false;
}

}  // namespace ulvi::usecase::test
