#pragma once

// What the account use cases need of the servers, read once per call: whether an edition runs and enables
// the broker instance, the three clients (each may be absent) and their base URLs. `currentAccountServers`
// answers from the API service and the running edition; tests hand their own.
//
// Also the log helpers of these use cases: tokens and passwords never reach a log line.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ulvi::ulvi_api {
class Swagger;
class SwaggerUlvicore;
}  // namespace ulvi::ulvi_api

namespace ulvi {
class ErrorDisplayServiceInterface;
}

namespace ulvi::usecase {

struct AccountServers {
  bool editionActive = false;
  bool brokerEnabled = false;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic;
  std::shared_ptr<ulvi_api::Swagger> openapi;
  std::string brokerUrl;
  std::string logisticUrl;
  // The edition's open API base URL, else the built-in default.
  std::string openapiUrl;
};

using AccountServersSource = std::function<AccountServers()>;

// From the service locator's API service (no clients when none is registered) and KarvoApp::currentApp.
AccountServers currentAccountServers();

// The given source, else currentAccountServers.
AccountServers serversFrom(const AccountServersSource& source);

// The error display registered in the service locator, else the process's static one.
std::shared_ptr<ErrorDisplayServiceInterface> accountPopups();

// The open API server's built-in base URL (the reverse proxy's host, the landing page's fallback).
std::string defaultOpenapiUrl();

// The address put into an invitation or reset info when the server gives none.
inline constexpr std::string_view kPlaceholderEmail = "unknown@ulvi.example.com";

// A token as logs show it: its length and, for a long one, its first four characters.
std::string redactedToken(std::string_view token);
// `text` with every occurrence of `secret` replaced by its redacted form (an exception text may quote the
// URL that carried it).
std::string withoutSecret(std::string text, std::string_view secret);

}  // namespace ulvi::usecase
