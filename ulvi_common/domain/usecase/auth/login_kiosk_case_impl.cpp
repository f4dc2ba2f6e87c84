#include "ulvi_common/domain/usecase/auth/login_kiosk_case_impl.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/storage/errors.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

LoginKioskCaseImpl::LoginKioskCaseImpl(std::shared_ptr<LoginApiClientsInterface> api,
                                       std::shared_ptr<TokenStore> tokenStore,
                                       std::shared_ptr<SharedPreferenceHelper> preferences, Options options)
    : api_(std::move(api)),
      tokenStore_(std::move(tokenStore)),
      preferences_(std::move(preferences)),
      options_(std::move(options)) {
  if (!options_.serverKeys) options_.serverKeys = [] { return SourceKeys::current(); };
  if (!options_.readUser) options_.readUser = defaultUserReader();
}

base::async::Task<std::shared_ptr<User>> LoginKioskCaseImpl::execute(LoginParams params) {
  Logger::instance().user("login_usecase loginKiosk");
  const SourceKeys keys = options_.serverKeys();
  // Whatever label the caller knows, the kiosk account logs in for any organization.
  LoginParams request{params.username, params.password, std::string(kAnyOrganization)};

  // One after the other, each in its own guard.
  ServerLogin logistic;
  if (auto client = keys.logistic && api_ ? api_->logistic() : nullptr) {
    try {
      logistic = co_await authenticateOnCore(std::move(client), request, options_.readUser);
    } catch (const std::exception& e) {
      Logger::instance().userError("login_usecase loginKiosk logistic error", e);
    }
  }
  ServerLogin broker;
  if (auto client = keys.broker && keys.usesBroker && api_ ? api_->broker() : nullptr) {
    try {
      broker = co_await authenticateOnCore(std::move(client), request, options_.readUser);
    } catch (const std::exception& e) {
      Logger::instance().userError("login_usecase loginKiosk broker error", e);
    }
  }
  ServerLogin openapi;
  if (auto client = keys.openapi && api_ ? api_->openapi() : nullptr) {
    try {
      openapi = co_await authenticateOnOpenapi(std::move(client), request, options_.readUser);
    } catch (const std::exception& e) {
      Logger::instance().userError("login_usecase loginKiosk openapi error", e);
    }
  }

  std::shared_ptr<User> chosen = logistic.user ? logistic.user : broker.user ? broker.user : openapi.user;
  if (!chosen) {
    // A refusal is an answer below 500; failures without one and server errors decide nothing.
    auto decided = [](const ServerLogin& login) { return login.status >= 200 && login.status < 500; };
    if (!decided(logistic) && !decided(broker) && !decided(openapi))
      throw KioskServersUnreachableError("No server answered the kiosk login");
    throw std::runtime_error("Invalid user");
  }
  if (!chosen->username()) throw std::runtime_error("LoginKioskCase: the chosen kiosk record has no user name");

  // A disk that refuses to keep the credentials (read-only, full) must not keep a kiosk the servers let in from
  // showing its rooms: they stay in memory for this process, the next start discovers them again.
  try {
    co_await tokenStore_->setKioskCredentials(*chosen->username(), params.password);
  } catch (const base::storage::StorageError& e) {
    Logger::instance().userError("LoginKioskCase: the kiosk credentials could not be stored", e);
  }

  struct Entry {
    const char* name;
    const std::optional<std::string>& url;
    const ServerLogin& login;
  };
  const Entry entries[] = {
      {"OpenAPI", keys.openapi, openapi}, {"Broker", keys.broker, broker}, {"Logistic", keys.logistic, logistic}};
  for (const auto& entry : entries) {
    if (entry.login.jwt.empty() || !entry.url) continue;
    tokenStore_->setKioskJWT(*entry.url, entry.login.jwt);
    tokenStore_->setKioskUser(*entry.url, entry.login.user);
    Logger::instance().user(std::string("LoginKioskCase: Stored ") + entry.name + " kiosk user and JWT for " +
                            *entry.url);
    Logger::instance().user(std::string("LoginKioskCase: ") + entry.name +
                            " kiosk user OID: " + entry.login.user->oid().value_or("null"));
  }

  if (!preferences_) throw std::runtime_error("LoginKioskCase: no preferences to save the logged-in flag");
  try {
    co_await preferences_->saveIsLoggedIn(true);
  } catch (const base::storage::StorageError& e) {
    Logger::instance().userError("LoginKioskCase: the logged-in flag could not be stored", e);
  }
  co_return chosen;
}

}  // namespace ulvi
