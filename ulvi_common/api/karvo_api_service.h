#pragma once

// One API client per server base URL: the open API server, the core server's logistic instance, its broker
// instance (when the edition's broker switch is on) and the Pellam API. Each client is also registered in the
// service locator under its service type with its base URL as instance name, so use cases, stores and
// syncers can take the client of the server that owns an organization or a room from either place.
//
// Keys are base URLs exactly as configured (no normalisation). Loop thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>

#include "base/async/task.h"
#include "base/rx/observable_map.h"

namespace ulvi {
class KarvoApp;
}
namespace ulvi::ulvi_api {
class Swagger;
class SwaggerUlvicore;
class SwaggerPellam;
}  // namespace ulvi::ulvi_api

namespace ulvi::api {

class ApiClientFactory;

class KarvoApiService {
 public:
  using Client = std::variant<std::shared_ptr<ulvi_api::Swagger>, std::shared_ptr<ulvi_api::SwaggerUlvicore>,
                              std::shared_ptr<ulvi_api::SwaggerPellam>>;
  using ClientMap = base::rx::ObservableMap<std::string, Client>;

  // Starts with an empty map.
  explicit KarvoApiService(std::shared_ptr<ApiClientFactory> factory);
  KarvoApiService(const KarvoApiService&) = delete;
  KarvoApiService& operator=(const KarvoApiService&) = delete;

  // Waits for KarvoApp::initialize when no edition is loaded yet, then builds a client for each of the
  // edition's servers that has no open client of its type in the map yet (clients already held are kept),
  // stores it and registers it in the service locator where nothing else is registered under its type and
  // base URL, so map and locator name the same client.
  // Failures reach the caller; clients built before a failure stay. Throws std::logic_error when no
  // edition matches the package.
  base::async::Task<void> initialize();
  // Closes every client, takes back its service-locator registrations and empties the map. Never fails: a
  // client that fails to close is logged (SYNCER) and the others go on.
  void disposeClients();

  // Tracked reads.
  const ClientMap& clients() const { return clients_; }
  std::shared_ptr<ulvi_api::Swagger> openapi() const;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const;
  // The client held under activeBrokerUrl(); the broker switch is not consulted.
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker() const;
  // "API_ulvicoreBrokerEu_url" of the configuration, else the built-in broker base URL.
  std::string activeBrokerUrl() const;

  // The client of type T held under `baseUrl`, or null (also when a client of another type is held there).
  template <class T>
  std::shared_ptr<T> client(const std::string& baseUrl) const {
    const Client* held = clients_.get(baseUrl);
    if (!held) return nullptr;
    const auto* typed = std::get_if<std::shared_ptr<T>>(held);
    return typed ? *typed : nullptr;
  }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& baseUrl) const {
    return client<ulvi_api::SwaggerUlvicore>(baseUrl);
  }

  const std::shared_ptr<ApiClientFactory>& factory() const { return factory_; }

 private:
  base::async::Task<void> initializeFromConfig();
  void unregisterClient(const std::string& baseUrl);
  // The running edition, taken on first use.
  const KarvoApp* app() const;

  std::shared_ptr<ApiClientFactory> factory_;
  mutable const KarvoApp* app_ = nullptr;
  ClientMap clients_{"_KarvoApiService.clients"};
  // The locator registrations this service made, so that disposing takes back only its own.
  std::set<std::pair<std::type_index, std::string>> registered_;

  template <class T>
  void storeAndRegister(const std::string& baseUrl, std::shared_ptr<T> client);
  template <class T, class Make>
  void keepOrBuild(const std::string& baseUrl, Make make);
};

}  // namespace ulvi::api
