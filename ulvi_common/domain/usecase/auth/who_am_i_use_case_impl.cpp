#include "ulvi_common/domain/usecase/auth/who_am_i_use_case_impl.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

using base::json::Json;

template <class T>
std::shared_ptr<T> locatedFor(const std::shared_ptr<T>& given) {
  return di::ServiceLocator::current().givenOr(given);
}

std::string text(const std::optional<wire::DateTime>& v) { return v ? wire::formatDateTime(*v) : "null"; }
std::string text(const std::optional<double>& v) { return v ? fmt::format("{}", *v) : "null"; }
std::string text(const Json* v) {
  if (!v || v->is_null()) return "null";
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

// The JSON type of a role value as the log names it.
std::string jsonTypeName(const Json* v) {
  if (!v || v->is_null()) return "Null";
  if (v->is_number_integer()) return "int";
  if (v->is_number_float()) return "double";
  if (v->is_string()) return "String";
  if (v->is_boolean()) return "bool";
  if (v->is_array()) return "List";
  return "Map";
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string lifetimeLine(std::string_view label, const std::string& before, const std::string& after,
                         const std::string& since, const std::string& expiresAt, const std::string& expiresIn) {
  return fmt::format(
      "[JWT DEBUG - {}] lastActionBefore: {}, lastActionAfter: {}, secondsSince: {}s, expiresAt: {}, "
      "expiresIn: {}s",
      label, before, after, since, expiresAt, expiresIn);
}

// The user of a core server's raw whoami answer (`data.user`), or null.
std::shared_ptr<User> coreUserFromRawBody(const std::string& body, std::string_view label) {
  if (body.empty()) return nullptr;
  try {
    const Json json = base::json::parseJsonLenient(body);
    const Json* data = member(json, "data");
    const Json* user = data ? member(*data, "user") : nullptr;
    if (!user || user->is_null()) return nullptr;
    auto built = std::make_shared<User>(User::fromJson(Json(*user)));
    Logger::instance().user(fmt::format("[WhoAmI {}] Role from raw JSON: {} (type: {})", label,
                                        text(member(*user, "role")), jsonTypeName(member(*user, "role"))));
    return built;
  } catch (const std::exception& e) {
    Logger::instance().userError(fmt::format("[WhoAmI {}] Failed to parse raw JSON: {}", label, e.what()));
    return nullptr;
  }
}

// One run: the collaborators and the two counters of the expiry decision.
struct Probe {
  TokenStore& tokens;
  UserStore& store;
  std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay;
  int authenticated = 0;
  int expired = 0;

  // The token the request carries: the user JWT, or the kiosk JWT while nobody is logged in.
  enum class Token { none, user, kiosk };
  Token tokenFor(const std::string& url) const {
    if (tokens.getUserJWT(url)) return Token::user;
    if (!store.isLoggedIn() && tokens.getKioskJWT(url)) return Token::kiosk;
    return Token::none;
  }
  // The token store holds the session user's account on this server.
  bool hadValidAccount(const std::string& url) const {
    auto held = tokens.getUser(url);
    auto sessionUser = store.user();
    return held && sessionUser && held->username() == sessionUser->username();
  }

  void networkError(std::string_view logText, std::exception_ptr error) {
    Logger::instance().userError(logText, error);
    if (errorDisplay) errorDisplay->showGenericError("network");
  }

  // Replaces the token store's user for `url` with the server's current record (people only).
  void save(const std::string& url, std::string_view label, const std::shared_ptr<User>& user, Token used) {
    if (!user) return;
    if (!user->role() || *user->role() == 0) {
      Logger::instance().user("[WhoAmI] Skipping kiosk user (role=0) save to userMap - stays in kioskUserMap only");
      return;
    }
    // A logout that ran while the request was out must not get the person back into the session.
    const bool tokenHeld =
        used == Token::user ? tokens.getUserJWT(url).has_value() : tokens.getKioskJWT(url).has_value();
    if (store.isLoggingOut() || !tokenHeld) {
      Logger::instance().user(fmt::format("[WhoAmI] Session ended during execution, not saving {} user", label));
      return;
    }
    tokens.setUser(url, user);
    Logger::instance().user(
        fmt::format("[WhoAmI] Saved {} user to TokenStore: {} (role: {})", label, url, *user->role()));
  }
};

}  // namespace

base::async::Task<std::shared_ptr<User>> WhoAmIUseCaseImpl::execute() {
  auto& log = Logger::instance();
  try {
    log.user("whoami_usecase execution");
    UserStore* store = nullptr;
    if (deps_.userStore) {
      store = deps_.userStore();
    } else if (di::ServiceLocator::current().isRegistered<UserStore>()) {
      store = di::ServiceLocator::current().get<UserStore>().get();
    }
    if (!store) {
      log.userError("[WhoAmI] No user store, skipping execution");
      co_return nullptr;
    }
    if (store->isLoggingOut()) {
      log.user("[WhoAmI] Logout in progress, skipping execution");
      co_return nullptr;
    }
    auto tokenStore = deps_.tokenStore ? deps_.tokenStore : di::ServiceLocator::current().get<TokenStore>();
    auto clients = locatedFor(deps_.clients);
    const SourceKeys keys = deps_.serverKeys ? deps_.serverKeys() : SourceKeys::current();
    Probe probe{*tokenStore, *store, locatedFor(deps_.errorDisplay)};

    std::shared_ptr<User> logisticUser;
    std::shared_ptr<User> brokerUser;
    std::shared_ptr<User> openapiUser;

    // Logistic: probed in every edition, never counted.
    if (keys.logistic) {
      const std::string url = *keys.logistic;
      try {
        const auto token = probe.tokenFor(url);
        const bool valid = probe.hadValidAccount(url);
        if (token != Probe::Token::none) {
          auto client = clients ? clients->logistic() : nullptr;
          if (client) {
            auto response = co_await client->userWhoamiGet();
            if (response.statusCode() == 401 && valid)
              log.user(
                  "[WhoAmI Logistic] 401 Unauthorized - JWT expired (had valid account before) — not counted for "
                  "logout");
            if (response.isSuccessful()) {
              if (response.body && response.body->data) {
                const auto& d = *response.body->data;
                log.user(lifetimeLine("Logistic", text(d.lastActionDateBeforeExtend), text(d.lastActionDateAfterExtend),
                                      text(d.secondsSinceLastAction), text(d.tokenExpiresAt),
                                      text(d.secondsUntilExpiration)));
                store->setJwtLifetime(JwtServer::logistic,
                                      {d.lastActionDateAfterExtend, d.tokenExpiresAt, d.secondsUntilExpiration});
              }
              logisticUser = coreUserFromRawBody(response.bodyString, "Logistic");
              probe.save(url, "Logistic", logisticUser, token);
            }
          }
        } else {
          if (valid && store->isLoggedIn())
            log.user("[WhoAmI Logistic] User JWT missing but had valid account - counting as expired");
          log.user("[WhoAmI Logistic] Skipping - no JWT available for " + url);
        }
      } catch (...) {
        logisticUser = nullptr;
        probe.networkError("login_usecase login logistic error", std::current_exception());
      }
    }

    // Broker: only where the edition enables it; it sets the counters.
    if (keys.usesBroker && keys.broker) {
      const std::string url = *keys.broker;
      try {
        const auto token = probe.tokenFor(url);
        const bool valid = probe.hadValidAccount(url);
        if (token != Probe::Token::none) {
          probe.authenticated = valid ? 1 : 0;
          probe.expired = 0;
          auto client = clients ? clients->ulvicoreClient(url) : nullptr;
          if (client) {
            auto response = co_await client->userWhoamiGet();
            if (response.statusCode() == 401 && valid) {
              log.user("[WhoAmI Broker/Servilo] 401 Unauthorized - JWT expired (had valid account before)");
              probe.expired = 1;
            }
            if (response.isSuccessful()) {
              if (response.body && response.body->data) {
                const auto& d = *response.body->data;
                log.user(lifetimeLine("Broker", text(d.lastActionDateBeforeExtend), text(d.lastActionDateAfterExtend),
                                      text(d.secondsSinceLastAction), text(d.tokenExpiresAt),
                                      text(d.secondsUntilExpiration)));
                store->setJwtLifetime(JwtServer::broker,
                                      {d.lastActionDateAfterExtend, d.tokenExpiresAt, d.secondsUntilExpiration});
              }
              brokerUser = coreUserFromRawBody(response.bodyString, "Broker");
              probe.save(url, "Broker", brokerUser, token);
            }
          }
        } else {
          if (valid && store->isLoggedIn()) {
            log.user("[WhoAmI Broker] User JWT missing but had valid account - counting as expired");
            probe.authenticated = 1;
            probe.expired = 1;
          } else {
            probe.authenticated = 0;
            probe.expired = 0;
          }
          log.user("[WhoAmI Broker] Skipping - no JWT available for " + url);
        }
      } catch (...) {
        probe.authenticated = 0;
        probe.expired = 0;
        brokerUser = nullptr;
        probe.networkError("login_usecase login broker error", std::current_exception());
      }
    }

    // Open API: probed in every edition; adds to the counters.
    if (keys.openapi) {
      const std::string url = *keys.openapi;
      try {
        const auto token = probe.tokenFor(url);
        const bool valid = probe.hadValidAccount(url);
        if (token != Probe::Token::none) {
          if (valid) ++probe.authenticated;
          auto client = clients ? clients->openapi() : nullptr;
          if (client) {
            auto response = co_await client->userWhoamiGet();
            if (response.statusCode() == 401 && valid) {
              log.user("[WhoAmI OpenAPI] 401 Unauthorized - JWT expired (had valid account before)");
              ++probe.expired;
            }
            if (response.isSuccessful()) {
              const Json* data = response.body ? member(*response.body, "data") : nullptr;
              if (!data || !data->is_object()) throw std::runtime_error("OpenAPI whoami answer without data");
              log.user(lifetimeLine(
                  "OpenAPI", text(member(*data, "lastActionDateBeforeExtend")),
                  text(member(*data, "lastActionDateAfterExtend")), text(member(*data, "secondsSinceLastAction")),
                  text(member(*data, "tokenExpiresAt")), text(member(*data, "secondsUntilExpiration"))));
              try {
                auto date = [](const Json* v) -> std::optional<wire::DateTime> {
                  if (!v || v->is_null()) return std::nullopt;
                  if (!v->is_string()) throw std::runtime_error("not a date text");
                  auto parsed = wire::parseDateTime(v->get<std::string>());
                  if (!parsed) throw std::runtime_error("unparsable date: " + v->get<std::string>());
                  return parsed;
                };
                // Each value as it is read: a later unreadable one keeps the earlier ones.
                if (auto v = date(member(*data, "lastActionDateAfterExtend")))
                  store->updateJwtLifetime(JwtServer::openAPI, [&](JwtLifetime& l) { l.lastAction = v; });
                if (auto v = date(member(*data, "tokenExpiresAt")))
                  store->updateJwtLifetime(JwtServer::openAPI, [&](JwtLifetime& l) { l.expiration = v; });
                const Json* seconds = member(*data, "secondsUntilExpiration");
                if (seconds && seconds->is_number()) {
                  const double s = seconds->get<double>();
                  store->updateJwtLifetime(JwtServer::openAPI, [&](JwtLifetime& l) { l.secondsUntilExpiration = s; });
                }
              } catch (const std::exception& e) {
                log.userError("Error parsing OpenAPI JWT dates", e);
              }
              const Json* nested = member(*data, "user");
              const Json& userJson = nested && nested->is_object() ? *nested : *data;
              openapiUser = std::make_shared<User>(User::fromJson(userJson));
              log.user(fmt::format("[WhoAmI OpenAPI] Role from JSON: {} (type: {})", text(member(userJson, "role")),
                                   jsonTypeName(member(userJson, "role"))));
              probe.save(url, "OpenAPI", openapiUser, token);
            }
          }
        } else {
          if (valid && store->isLoggedIn()) {
            log.user("[WhoAmI OpenAPI] User JWT missing but had valid account - counting as expired");
            ++probe.authenticated;
            ++probe.expired;
          }
          log.user("[WhoAmI OpenAPI] Skipping - no JWT available for " + url);
        }
      } catch (...) {
        openapiUser = nullptr;
        probe.networkError("login_usecase login openapi error", std::current_exception());
      }
    }

    if (store->isLoggingOut()) {
      log.user("[WhoAmI] Logout started during execution, discarding results");
      co_return nullptr;
    }

    if (probe.expired > 0 && store->isLoggedIn()) {
      if (probe.expired >= probe.authenticated) {
        log.user(fmt::format("[WhoAmI] JWT expired on ALL {}/{} authenticated backends - triggering automatic logout",
                             probe.expired, probe.authenticated));
        store->scheduleLogout();
        co_return nullptr;
      }
      log.user(
          fmt::format("[WhoAmI] JWT expired on {}/{} backends - session still alive on other backends, NOT logging out",
                      probe.expired, probe.authenticated));
    }

    if (brokerUser) {
      log.user("[WhoAmI] Returning prioritized user: Broker");
      co_return brokerUser;
    }
    if (logisticUser) {
      log.user("[WhoAmI] Returning prioritized user: Logistic");
      co_return logisticUser;
    }
    if (openapiUser) {
      log.user("[WhoAmI] Returning prioritized user: OpenAPI");
      co_return openapiUser;
    }
    log.user("[WhoAmI] No user returned from any API");
    co_return nullptr;
  } catch (...) {
    // The probe never fails to its caller.
    log.userError("[WhoAmI] Unexpected error", std::current_exception());
    co_return nullptr;
  }
}

}  // namespace ulvi
