#pragma once

// The open API server's service: Swagger.
#include <memory>
#include <string>
#include <vector>

#include "base/net/http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/open_api_operations.h"
#include "ulvi_common/data/network/rest/custom_json_decoder.h"
#include "ulvi_common/data/network/rest/interceptor.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::ulvi_api {

// A façade over one client bound to one server base URL; its operations come from its group bases.
class Swagger : public OpenApiOperations {
 public:
  // A new client for `baseUrl` with `httpClient`, a new converter over jsonDecoder() and the interceptors
  // in the order given, and a new service bound to it. Throws std::invalid_argument for a base URL that is
  // not an absolute http(s) URL.
  static std::shared_ptr<Swagger> create(std::string baseUrl, std::shared_ptr<base::net::HttpClient> httpClient,
                                         std::vector<std::shared_ptr<rest::Interceptor>> interceptors);

  // The process-wide decoder of this service over generatedMapping(), made at first use.
  static const rest::CustomJsonDecoder& jsonDecoder();

  const std::shared_ptr<rest::RestClient>& client() const { return client_; }

 protected:
  rest::RestClient& restClient() const override;
  // Protected so that tests of callers can derive a service that overrides operations.
  explicit Swagger(std::shared_ptr<rest::RestClient> client) : client_(std::move(client)) {}

 private:
  std::shared_ptr<rest::RestClient> client_;
};

}  // namespace ulvi::ulvi_api
