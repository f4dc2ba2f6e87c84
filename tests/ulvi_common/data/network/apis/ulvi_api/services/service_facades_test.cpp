// The three service façades: what create builds and binds.
#include <gtest/gtest.h>

#include <memory>

#include "base/net/soup_http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"
#include "ulvi_common/data/network/rest/generated_mapping.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace ulvi::ulvi_api {
namespace {

template <class Service>
void expectCreated(const std::string& baseUrl) {
  auto http = std::make_shared<base::net::SoupHttpClient>();
  auto first = std::make_shared<rest::CacheBusterInterceptor>();
  auto second = std::make_shared<rest::CacheBusterInterceptor>();
  std::shared_ptr<Service> service = Service::create(baseUrl, http, {first, second});
  const rest::RestClient& client = *service->client();
  EXPECT_EQ(client.baseUrl(), baseUrl);
  EXPECT_EQ(client.httpClient(), http);
  ASSERT_EQ(client.interceptors().size(), 2u);
  EXPECT_EQ(client.interceptors()[0], first);
  EXPECT_EQ(client.interceptors()[1], second);
  EXPECT_EQ(&client.converter().decoder(), &Service::jsonDecoder());
  EXPECT_EQ(&Service::jsonDecoder().factories(), &rest::generatedMapping());
  EXPECT_EQ(client.template service<Service>(), service);
  // Each create makes its own client and converter.
  std::shared_ptr<Service> other = Service::create(baseUrl, http, {});
  EXPECT_NE(other->client(), service->client());
  EXPECT_NE(&other->client()->converter(), &client.converter());
  EXPECT_THROW(Service::create("not a url", http, {}), std::invalid_argument);
}

TEST(ServiceFacadesTest, CreateBindsANewServiceToANewClient) {
  expectCreated<SwaggerUlvicore>("https://core.example/api");
  expectCreated<Swagger>("https://open.example");
  expectCreated<SwaggerPellam>("https://pellam.example/v1/");
}

TEST(ServiceFacadesTest, EachServiceHasItsOwnDecoderOverTheOneMap) {
  EXPECT_NE(&SwaggerUlvicore::jsonDecoder(), &Swagger::jsonDecoder());
  EXPECT_NE(&Swagger::jsonDecoder(), &SwaggerPellam::jsonDecoder());
  EXPECT_EQ(&SwaggerUlvicore::jsonDecoder(), &SwaggerUlvicore::jsonDecoder());
}

}  // namespace
}  // namespace ulvi::ulvi_api
