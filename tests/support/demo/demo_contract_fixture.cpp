// The contract tests' machine (demo_contract_fixture.h).
#include "tests/support/demo/demo_contract_fixture.h"

#include <stdexcept>
#include <utility>

#include "base/net/soup_http_client.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace tevra::demo::contract {

base::net::HttpRequest get(std::string url) {
  base::net::HttpRequest req;
  req.url = std::move(url);
  return req;
}

// The system proxy is switched off so that a proxy set on the machine can't take requests meant
// for the loopback ports. Each call makes a separate client.
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

StreamReader::StreamReader(std::unique_ptr<base::net::HttpStream> stream) : stream_(std::move(stream)) {}
StreamReader::StreamReader(StreamReader&&) noexcept = default;
StreamReader::~StreamReader() = default;
int StreamReader::status() const { return stream_->status(); }

// Returns queued events first and reads the stream only when none is left. One chunk may carry
// several "data:" lines, and the extras wait in events_ for later calls; a chunk that completes no
// such line just leads to another read. A stream that ends before an event arrives throws.
Json StreamReader::next() {
  while (events_.empty()) {
    auto chunk = driveGlib(stream_->nextChunk());
    if (!chunk) throw std::runtime_error("stream ended");
    // Lines without the "data:" prefix are dropped. substr(5) cuts the five characters of the
    // prefix; a space left after it is whitespace the JSON parser skips.
    for (const auto& line : splitter_.push(*chunk))
      if (line.starts_with("data:")) events_.push_back(Json::parse(line.substr(5)));
  }
  Json out = events_.front();
  events_.erase(events_.begin());
  return out;
}

DemoContractTest::DemoContractTest() = default;
DemoContractTest::~DemoContractTest() = default;

// The server has to exist before the environment is filled, because the URLs written there are
// asked from it. Clients come later, from startClients(), so a test can do without them.
void DemoContractTest::SetUp() {
  ApiTest::SetUp();
  DemoServerOptions o;
  o.nowMicros = kNow;
  o.kioskKeyPath = (dir() / "home/.ssh/id_rsa_private.pem").string();
  // The callback writes into this fixture, so the server must not outlive it; TearDown() destroys
  // the server first.
  o.log = [this](const std::string& line) { serverLines.push_back(line); };
  server = std::make_unique<DemoServer>(o);
  env_.set("API_ulvicoreLogistic_url", server->logisticUrl());
  env_.set("API_ulvicoreBrokerEu_url", server->brokerUrl());
  env_.set("TEVRA_TEST_SERVER", "1");
  env_.set("TEVRA_TEST_OPENAPI_URL", server->openapiUrl());
  env_.set("TEVRA_TEST_PELLAM_URL", server->pellamUrl());
  runEdition("tevra");
}

// Clients are disposed while their server still runs, then the server goes, then the base. api is
// null in a test that never called startClients().
void DemoContractTest::TearDown() {
  if (api) api->disposeClients();
  server.reset();
  ApiTest::TearDown();
}

void DemoContractTest::startClients() {
  ulvi::api::ApiClientFactory::Options o;
  o.newHttpClient = [] { return loopbackHttp(); };
  api = std::make_unique<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, o));
  driveGlib(api->initialize());
}

void DemoContractTest::login(const std::string& username) {
  // Tokens are stored by base URL, so each core instance gets its own. Logging in again under
  // another name makes later requests to these URLs go out as that user.
  for (const auto& core : {api->logistic(), api->broker()}) {
    auto r = driveGlib(
        core->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.error.value_or("");
    tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
  }
  auto r = driveGlib(api->openapi()->userAuthenticatePost(
      {.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
  tokens->setUserJWT(server->openapiUrl(), (*r.body)["data"]["jwt"].get<std::string>());
}

base::net::HttpResponse DemoContractTest::rawPost(const std::string& baseUrl, const std::string& path,
                                                  const Json& body) {
  base::net::HttpRequest req;
  req.method = "POST";
  req.url = baseUrl + path;
  // Without a stored token for baseUrl the header carries an empty one and the request is still
  // sent, so the refusal shows up as a status.
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(baseUrl).value_or("")},
                 {"Content-Type", "application/json"},
                 {"Accept", "application/json"}};
  req.body = body.dump();
  return driveGlib(http->send(req));
}

std::vector<ulvicore::Roomset> DemoContractTest::corePoll(const std::string& org) {
  const auto answer = rawPost(server->logisticUrl(), "/short-polling", ulvicore::ShortPollRequest::full(org).toJson());
  EXPECT_EQ(answer.status, 200);
  std::vector<ulvicore::Roomset> out;
  const Json body = Json::parse(answer.body);
  for (const auto& rs : body["data"]["roomsetList"]) out.push_back(ulvicore::Roomset::fromJson(rs));
  return out;
}

StreamReader DemoContractTest::openStream(const std::string& url) {
  base::net::HttpRequest req;
  req.url = url;
  // No Authorization header is sent: the URL, which the tests obtain through an authenticated
  // call, has to be enough to open the stream.
  req.headers = {{"Accept", "text/event-stream"}};
  return StreamReader(driveGlib(http->openStream(req)));
}

const DemoRoom& DemoContractTest::openFall(const std::string& org) {
  // The result refers into the server's own state, so it stays valid only while that room does.
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == org && room.condition == Condition::fall) return room;
  throw std::runtime_error("no open fall in " + org);
}

}  // namespace tevra::demo::contract
