/*
 * Builds the state that the account tests share and reads back what the use cases left in it.
 * Construction puts a recording popup display in the locator and makes the test's logger the
 * global instance; destruction puts the earlier logger back. The query helpers then read the
 * recorded popups, the log history and the server's request list.
 */
#include "tests/ulvi_common/domain/usecase/user/account_use_case_fixture.h"

#include "base/net/soup_http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"

namespace ulvi::usecase::test {

struct AccountUseCaseTest::RecordingPopups : ErrorDisplayServiceInterface {
  std::vector<std::string> shown;
  void showGenericError(const std::string& kind) override { shown.push_back(kind); }
  void showApiError(std::int64_t code) override { shown.push_back(std::to_string(code)); }
};

// With the system proxy off, requests for the loopback address go straight to the fake server
// whatever the machine's proxy settings are.
std::shared_ptr<ulvi_api::SwaggerUlvicore> AccountUseCaseTest::makeCoreClient(const std::string& url) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return ulvi_api::SwaggerUlvicore::create(url, std::make_shared<base::net::SoupHttpClient>(options), {});
}

// `brokerUrl` and `logisticUrl` are declared before the clients, so they are already set when
// these initialisers read them.
AccountUseCaseTest::AccountUseCaseTest()
    : broker(makeCoreClient(brokerUrl)),
      logistic(makeCoreClient(logisticUrl)),
      popups_(std::make_shared<RecordingPopups>()) {
  locator.registerSingleton<ErrorDisplayServiceInterface>(popups_);
  logger.enableAll();
  previousLogger = Logger::setInstance(&logger);
}

// The body runs before the members are destroyed, so the global pointer no longer refers to
// `logger` when that goes away.
AccountUseCaseTest::~AccountUseCaseTest() { Logger::setInstance(previousLogger); }

AccountServers AccountUseCaseTest::allServers() {
  AccountServers servers;
  servers.editionActive = true;
  servers.brokerEnabled = true;
  servers.broker = broker;
  servers.logistic = logistic;
  servers.openapi = locator.get<ulvi_api::Swagger>(openUrl);
  servers.brokerUrl = brokerUrl;
  servers.logisticUrl = logisticUrl;
  servers.openapiUrl = openUrl;
  return servers;
}

std::vector<std::string> AccountUseCaseTest::popups() const { return popups_->shown; }

void AccountUseCaseTest::clearPopups() { popups_->shown.clear(); }

bool AccountUseCaseTest::logged(const std::string& text) const {
  for (const auto& entry : logger.logHistory()) {
    if (entry.fullMessage.find(text) != std::string::npos || entry.message.find(text) != std::string::npos) return true;
    if (entry.error && entry.error->find(text) != std::string::npos) return true;
  }
  return false;
}

std::size_t AccountUseCaseTest::requestsUnder(const std::string& prefix) const {
  std::size_t n = 0;
  for (const auto& request : server.requests()) {
    // `rfind` from position 0 can match only at the start, so "/broker" counts "/broker/user/pr/x"
    // but not "/open/broker".
    if (request.path.rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

}  // namespace ulvi::usecase::test
