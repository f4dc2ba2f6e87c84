#pragma once

// What the tickets store needs of the servers: the core-server client held under the broker base URL (the
// generated ticketing operations, with their authentication), that base URL, the logged-in user's JWT for
// it (never a kiosk JWT) and the plain-request helper for the requests the store builds itself.
// `KarvoTicketingServers` answers from the API service and the token store of the service locator, looked
// up at each call; tests give their own.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/net/http_client.h"

namespace ulvi::ulvi_api {
class UlvicoreReportOperations;
}  // namespace ulvi::ulvi_api
namespace ulvi::api {
class PlainHttpClient;
}  // namespace ulvi::api

namespace tevra::presentation::features::ticketing {

class TicketingServers {
 public:
  virtual ~TicketingServers() = default;
  // The client held under brokerUrl(), or null.
  virtual std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const = 0;
  // "API_ulvicoreBrokerEu_url" of the configuration, else the built-in broker base URL.
  virtual std::string brokerUrl() const = 0;
  // The user JWT held for exactly `baseUrl`; none when absent or empty.
  virtual std::optional<std::string> userJwt(const std::string& baseUrl) const = 0;
  // One plain request (JSON headers, the JWT as Bearer); any status is an answer, transport failures throw.
  // It starts synchronously, so the ambient cancellation token at the call reaches the request.
  virtual base::async::Task<base::net::HttpResponse> send(std::string method, std::string url, std::string jwt,
                                                          std::optional<std::string> body) const = 0;
};

class KarvoTicketingServers final : public TicketingServers {
 public:
  // `plain` null: a PlainHttpClient over the platform's HTTP stack, made on first use.
  explicit KarvoTicketingServers(std::shared_ptr<ulvi::api::PlainHttpClient> plain = nullptr);
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const override;
  std::string brokerUrl() const override;
  std::optional<std::string> userJwt(const std::string& baseUrl) const override;
  base::async::Task<base::net::HttpResponse> send(std::string method, std::string url, std::string jwt,
                                                  std::optional<std::string> body) const override;

 private:
  mutable std::shared_ptr<ulvi::api::PlainHttpClient> plain_;
};

}  // namespace tevra::presentation::features::ticketing
