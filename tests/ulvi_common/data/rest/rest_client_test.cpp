// The REST client core against a loopback FakeServer: sample operations written the way the operation
// groups write theirs.
#include <gtest/gtest.h>

#include <memory>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/rest/http_exception.h"
#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::rest {
namespace {

using base::async::Task;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

const CustomJsonDecoder& decoder() {
  static const CustomJsonDecoder d(generatedMapping());
  return d;
}

std::shared_ptr<RestClient> makeClient(std::string baseUrl,
                                       std::vector<std::shared_ptr<Interceptor>> interceptors = {}) {
  return RestClient::create(std::move(baseUrl), loopbackHttp(), std::make_unique<JsonSerializableConverter>(decoder()),
                            std::move(interceptors));
}

// Operations as a group writes them.
struct SampleOperations {
  std::shared_ptr<RestClient> client;

  Task<Response<ulvicore::ULVIResponseBoolean>> userPrTokenGet(std::string token) {
    return client->call<answer::Record<ulvicore::ULVIResponseBoolean>>("GET", "/user/pr/{token}", {{"token", token}});
  }
};

TEST(RestClientTest, RecordAnswerWithThePathArgumentAsOneSegment) {
  FakeServer server;
  server.route("GET", "/user/pr/*", Reply::json(R"({"data":true,"status":200})"));
  SampleOperations ops{makeClient(server.baseUrl())};
  Response<ulvicore::ULVIResponseBoolean> response = driveGlib(ops.userPrTokenGet("a/b?c d"));
  ASSERT_EQ(server.requests().size(), 1u);
  // The fake server records the path decoded; the URL as sent keeps the one segment.
  EXPECT_EQ(response.http.finalUrl, server.url("/user/pr/a%2Fb%3Fc%20d"));
  EXPECT_TRUE(response.isSuccessful());
  ASSERT_TRUE(response.body);
  EXPECT_EQ(response.body->data, true);
  EXPECT_FALSE(response.error);
}

TEST(HttpExceptionTest, TextFormHasOneBlankAfterTheComma) {
  EXPECT_EQ(HttpException("Not found", "http://h/x").toString(), "HttpException(Not found, uri=http://h/x)");
}

}  // namespace
}  // namespace ulvi::rest
