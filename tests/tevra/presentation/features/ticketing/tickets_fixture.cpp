/*
 * Sets up what the ticket tests run on: a servers object that hands out a broker client built by
 * the application's factory and sends plain requests through a helper, both sharing the test's
 * token store. SetUp has to run before newStore(), because a store is created on the shared
 * `servers`. Swapping or clearing the client changes what broker() answers, while brokerClient()
 * keeps giving the factory's one and plain requests go past both.
 */
#include "tests/tevra/presentation/features/ticketing/tickets_fixture.h"

#include <stdexcept>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace tevra::presentation::features::ticketing::test {

namespace {
// With the system proxy on, a proxy configured on the test machine could take the loopback
// requests before they reach the fake server.
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}
}  // namespace

// The broker client in use (`client`, null for none) and the one the factory built (`real`).
class FixtureServers final : public TicketingServers {
 public:
  // Members are initialised in declaration order, `client` before `real`, so the copy has to come
  // first: moving `built` into `client` would leave `real` null.
  FixtureServers(std::string url, std::shared_ptr<ulvi::TokenStore> tokens,
                 std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> built)
      : client(built),
        real(std::move(built)),
        url_(std::move(url)),
        plain_(std::make_shared<ulvi::api::PlainHttpClient>(std::move(tokens), loopbackHttp())) {}
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const override { return client; }
  std::string brokerUrl() const override { return url_; }
  std::optional<std::string> userJwt(const std::string& baseUrl) const override { return plain_->jwtFor(baseUrl); }
  base::async::Task<base::net::HttpResponse> send(std::string method, std::string url, std::string jwt,
                                                  std::optional<std::string> body) const override {
    return plain_->send(std::move(method), std::move(url), std::move(jwt), std::move(body));
  }

  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> client;
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> real;

 private:
  std::string url_;
  std::shared_ptr<ulvi::api::PlainHttpClient> plain_;
};

void TicketsStoreTest::SetUp() {
  ApiTest::SetUp();
  // The interceptor looks tokens up by scheme, host and port, so the broker is the server's root.
  brokerUrl = server.baseUrl();
  ulvi::api::ApiClientFactory::Options options;
  options.newHttpClient = loopbackHttp;
  options.pellamUrl = [] { return std::string("http://127.0.0.1:9"); };
  ulvi::api::ApiClientFactory factory(tokens, options);
  servers = std::make_shared<FixtureServers>(brokerUrl, tokens, factory.createUlvicoreClient(brokerUrl));
}

std::shared_ptr<TicketsStore> TicketsStoreTest::newStore() { return TicketsStore::create(servers); }
void TicketsStoreTest::withoutBrokerClient() { servers->client = nullptr; }
void TicketsStoreTest::replaceBrokerClient(std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> client) {
  servers->client = std::move(client);
}
std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> TicketsStoreTest::brokerClient() const {
  return servers->real;
}

void TicketsStoreTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  // Due scheduler work runs before the condition is tested, so a result it has just produced
  // counts in the same turn. A timeout becomes an exception, which keeps pump() from calling get()
  // on a task that is not ready.
  if (!tevra::test::pumpGlib([&] {
        scheduler_.runUntilIdle();
        return done();
      }))
    throw std::runtime_error("task did not finish in time");
}

}  // namespace tevra::presentation::features::ticketing::test
