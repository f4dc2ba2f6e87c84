#pragma once

// The account use cases against the loopback server: a broker ("/broker"), a logistic ("/logistic") and an
// open API ("/open") client on one FakeServer, the popups they show recorded by code, and every log line
// captured by a logger of the test's own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase::test {

class AccountUseCaseTest : public UseCaseTest {
 protected:
  AccountUseCaseTest();
  ~AccountUseCaseTest() override;

  // All three clients, an edition running with the broker switch on.
  AccountServers allServers();
  AccountServersSource source(AccountServers servers) const {
    return [servers] { return servers; };
  }
  // The popups shown, in order: a server code as its number, a generic kind as its name.
  std::vector<std::string> popups() const;
  void clearPopups();
  // Whether any captured log line (message or error) contains `text`.
  bool logged(const std::string& text) const;
  std::size_t requestsUnder(const std::string& prefix) const;
  // A core-server client of its own for `url` on the loopback server.
  static std::shared_ptr<ulvi_api::SwaggerUlvicore> makeCoreClient(const std::string& url);

  const std::string brokerUrl = server.url("/broker");
  const std::string logisticUrl = server.url("/logistic");
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic;

  struct RecordingPopups;
  std::shared_ptr<RecordingPopups> popups_;
  Logger logger{scheduler};
  Logger* previousLogger = nullptr;
};

}  // namespace ulvi::usecase::test
