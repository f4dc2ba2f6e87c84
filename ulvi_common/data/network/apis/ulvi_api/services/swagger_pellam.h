#pragma once

// The Pellam API's service: SwaggerPellam. It has no operation; the relay hub status and bash templates
// are read with plain requests by their own clients.
#include <memory>
#include <string>
#include <vector>

#include "base/net/http_client.h"
#include "ulvi_common/data/network/rest/custom_json_decoder.h"
#include "ulvi_common/data/network/rest/interceptor.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::ulvi_api {

class SwaggerPellam {
 public:
  virtual ~SwaggerPellam() = default;

  // As SwaggerUlvicore::create.
  static std::shared_ptr<SwaggerPellam> create(std::string baseUrl, std::shared_ptr<base::net::HttpClient> httpClient,
                                               std::vector<std::shared_ptr<rest::Interceptor>> interceptors);

  static const rest::CustomJsonDecoder& jsonDecoder();

  const std::shared_ptr<rest::RestClient>& client() const { return client_; }

 protected:
  explicit SwaggerPellam(std::shared_ptr<rest::RestClient> client) : client_(std::move(client)) {}

 private:
  std::shared_ptr<rest::RestClient> client_;
};

}  // namespace ulvi::ulvi_api
