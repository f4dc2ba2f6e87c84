#pragma once

// The contract tests' machine: the demonstration server in-process on loopback ports and the program's own API
// clients pointed at it by the settings scripts/run sets. Its bodies are in demo_contract_fixture.cpp, compiled
// once for the test files of every area.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/net/line_splitter.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_records_fwd.h"

namespace ulvi::api {
class KarvoApiService;
}  // namespace ulvi::api
namespace ulvi::ulvi_api {
class Swagger;
class SwaggerUlvicore;
}  // namespace ulvi::ulvi_api

namespace tevra::demo::contract {

using base::json::Json;
using tevra::test::driveGlib;
using ulvi::ulvi_api::Swagger;
using ulvi::ulvi_api::SwaggerUlvicore;

// 2026-03-02T09:00:00Z: the fixture's history ends here.
constexpr std::int64_t kNow = 1'772'442'000'000'000;

base::net::HttpRequest get(std::string url);
std::shared_ptr<base::net::HttpClient> loopbackHttp();

// The events of an event stream as its reader sees them: the JSON of each "data:" line.
class StreamReader {
 public:
  explicit StreamReader(std::unique_ptr<base::net::HttpStream> stream);
  StreamReader(StreamReader&&) noexcept;
  ~StreamReader();
  int status() const;
  // The next event's data; reads chunks until one is complete.
  Json next();

 private:
  std::unique_ptr<base::net::HttpStream> stream_;
  base::net::LineSplitter splitter_;
  std::vector<Json> events_;
};

class DemoContractTest : public ulvi::api::test::ApiTest {
 protected:
  DemoContractTest();
  ~DemoContractTest() override;
  void SetUp() override;
  void TearDown() override;

  // The real clients, as the session builds them, on the real loop.
  void startClients();
  // Logs `username` in on both core instances and the open API, as the login flow does.
  void login(const std::string& username);
  // A raw POST with the account's token, for the paths the syncers call without the generated clients.
  base::net::HttpResponse rawPost(const std::string& baseUrl, const std::string& path, const Json& body);
  std::vector<ulvicore::Roomset> corePoll(const std::string& org);
  StreamReader openStream(const std::string& url);
  // A room of `org` whose alert is open (not handled, not snoozed).
  const DemoRoom& openFall(const std::string& org);

  base::async::GlibScheduler glib;
  std::optional<base::async::ScopedScheduler> onGlib;
  std::unique_ptr<DemoServer> server;
  std::unique_ptr<ulvi::api::KarvoApiService> api;
  std::shared_ptr<base::net::HttpClient> http = loopbackHttp();
  std::vector<std::string> serverLines;
};

}  // namespace tevra::demo::contract
