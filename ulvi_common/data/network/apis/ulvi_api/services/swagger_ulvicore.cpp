#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

#include "ulvi_common/data/network/rest/generated_mapping.h"
#include "ulvi_common/data/network/rest/json_serializable_converter.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace ulvi::ulvi_api {

std::shared_ptr<SwaggerUlvicore> SwaggerUlvicore::create(std::string baseUrl,
                                                         std::shared_ptr<base::net::HttpClient> httpClient,
                                                         std::vector<std::shared_ptr<rest::Interceptor>> interceptors) {
  auto client = rest::RestClient::create(std::move(baseUrl), std::move(httpClient),
                                         std::make_unique<rest::JsonSerializableConverter>(jsonDecoder()),
                                         std::move(interceptors));
  std::shared_ptr<SwaggerUlvicore> service(new SwaggerUlvicore(client));
  client->bindService(service);
  return service;
}

const rest::CustomJsonDecoder& SwaggerUlvicore::jsonDecoder() {
  static const rest::CustomJsonDecoder* const decoder = new rest::CustomJsonDecoder(rest::generatedMapping());
  return *decoder;
}

rest::RestClient& SwaggerUlvicore::restClient() const { return *client_; }

}  // namespace ulvi::ulvi_api
