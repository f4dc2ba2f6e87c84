#include "ulvi_common/domain/usecase/auth/login_use_case_impl.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

template <class T>
std::shared_ptr<T> givenOrLocated(const std::shared_ptr<T>& given) {
  return di::ServiceLocator::current().givenOr(given);
}

// A refused or failed server simply gives nothing; only the failure is logged (and, for the logistic
// instance, shown as a network error by `onFailure`).
base::async::Task<ServerLogin> guardedCore(std::shared_ptr<ulvi_api::UlvicoreAccountOperations> client,
                                           LoginParams params, UserReader readUser, std::string errorText,
                                           std::function<void()> onFailure) {
  if (!client) co_return ServerLogin{};
  try {
    co_return co_await authenticateOnCore(std::move(client), std::move(params), std::move(readUser));
  } catch (const std::exception& e) {
    Logger::instance().userError(errorText, e);
  }
  if (onFailure) onFailure();
  co_return ServerLogin{};
}

base::async::Task<ServerLogin> guardedOpenapi(std::shared_ptr<ulvi_api::OpenApiOperations> client, LoginParams params,
                                              UserReader readUser, std::string errorText) {
  if (!client) co_return ServerLogin{};
  try {
    co_return co_await authenticateOnOpenapi(std::move(client), std::move(params), std::move(readUser));
  } catch (const std::exception& e) {
    Logger::instance().userError(errorText, e);
  }
  co_return ServerLogin{};
}

// The syncer start nobody waits for: a failure is logged, never left to the unhandled-error sink.
base::async::Task<void> initializeSyncers(std::shared_ptr<KarvoDataSyncerStoreInterface> syncers) {
  try {
    co_await syncers->initialize();
  } catch (const std::exception& e) {
    Logger::instance().userError("login_usecase syncers initialize error", e);
  }
}

}  // namespace

LoginUseCaseImpl::LoginUseCaseImpl(std::shared_ptr<LoginApiClientsInterface> api,
                                   std::shared_ptr<TokenStore> tokenStore,
                                   std::shared_ptr<SharedPreferenceHelper> preferences, Options options)
    : api_(std::move(api)),
      tokenStore_(std::move(tokenStore)),
      preferences_(std::move(preferences)),
      options_(std::move(options)) {
  if (!options_.serverKeys) options_.serverKeys = [] { return SourceKeys::current(); };
  if (!options_.readUser) options_.readUser = defaultUserReader();
}

base::async::Task<std::shared_ptr<User>> LoginUseCaseImpl::execute(LoginParams params) {
  return authProfiler().measureStep(
      "LoginUseCase.execute", [this, params = std::move(params)]() { return run(params); },
      "Exécution complète du processus de login");
}

base::async::Task<std::shared_ptr<User>> LoginUseCaseImpl::run(LoginParams params) {
  const SourceKeys keys = options_.serverKeys();
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> logisticClient;
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> brokerClient;
  std::shared_ptr<ulvi_api::OpenApiOperations> openapiClient;
  if (api_) {
    if (keys.logistic) logisticClient = api_->logistic();
    if (keys.broker && keys.usesBroker) brokerClient = api_->broker();
    if (keys.openapi) openapiClient = api_->openapi();
  }

  auto showNetworkError = [this] {
    if (auto display = givenOrLocated(options_.errorDisplay)) display->showGenericError("network");
  };

  // The three requests run at once (tasks start when called); the choice waits for all of them.
  authProfiler().startStep("API.Authentication", "Authentification parallèle sur les 3 APIs");
  auto logisticTask =
      guardedCore(logisticClient, params, options_.readUser, "login_usecase login logistic error", showNetworkError);
  auto brokerTask = guardedCore(brokerClient, params, options_.readUser, "login_usecase login broker error", {});
  auto openapiTask = guardedOpenapi(openapiClient, params, options_.readUser, "login_usecase login openapi error");
  ServerLogin logistic = co_await std::move(logisticTask);
  ServerLogin broker = co_await std::move(brokerTask);
  ServerLogin openapi = co_await std::move(openapiTask);
  authProfiler().endStep("API.Authentication");

  std::shared_ptr<User> chosen;
  std::string chosenName;
  if (broker.user) {
    chosen = broker.user;
    chosenName = "Broker";
  } else if (logistic.user) {
    chosen = logistic.user;
    chosenName = "Logistic";
  } else if (openapi.user) {
    chosen = openapi.user;
    chosenName = "OpenAPI";
  }
  if (!chosen) co_return nullptr;
  Logger::instance().user("[LoginUseCase] Using prioritized user: " + chosenName);

  co_await storeSession(std::move(params), std::move(openapi), std::move(broker), std::move(logistic), chosen);
  co_return chosen;
}

base::async::Task<void> LoginUseCaseImpl::storeSession(LoginParams params, ServerLogin openapi, ServerLogin broker,
                                                       ServerLogin logistic, std::shared_ptr<User> chosen) {
  const SourceKeys keys = options_.serverKeys();
  if (!chosen->username() || !chosen->organizationLabel())
    throw std::runtime_error("LoginUseCase: the chosen user has no user name or organization label");
  auto saveCredentials = [&]() {
    return tokenStore_->setUserCredentials(*chosen->username(), params.password, *chosen->organizationLabel());
  };
  co_await authProfiler().measureStep("TokenStore.SaveCredentials", saveCredentials,
                                      "Sauvegarde des credentials dans TokenStore");

  authProfiler().startStep("TokenStore.SaveUsers", "Sauvegarde des utilisateurs et JWT pour chaque API");
  struct Entry {
    const char* name;
    const std::optional<std::string>& url;
    ServerLogin& login;
  };
  const Entry entries[] = {
      {"OpenAPI", keys.openapi, openapi}, {"Broker", keys.broker, broker}, {"Logistic", keys.logistic, logistic}};
  // A server that gave this login no JWT keeps none of the one before: the previous person's token (or one
  // loaded at start) would otherwise go with this person's requests there.
  std::vector<std::string> given;
  for (const auto& entry : entries)
    if (!entry.login.jwt.empty() && entry.url) given.push_back(*entry.url);
  tokenStore_->clearUserSessions(given);
  for (const auto& entry : entries) {
    if (entry.login.jwt.empty() || !entry.url) continue;
    const std::string& url = *entry.url;
    tokenStore_->setUserJWT(url, entry.login.jwt);
    std::optional<std::int64_t> role;
    if (entry.login.user) role = entry.login.user->role();
    if (role && *role != 0) {
      tokenStore_->setUser(url, entry.login.user);
      Logger::instance().user(std::string("LoginUseCase: Stored ") + entry.name + " user and JWT for " + url +
                              " (role: " + std::to_string(*role) + ")");
    } else {
      // A kiosk account's JWT is kept, but it never counts as a logged-in person (nor does whoever was before).
      if (tokenStore_->getUser(url)) tokenStore_->clearUser(url);
      Logger::instance().user("LoginUseCase: Skipping kiosk user (role=0) save to userMap for " + url);
    }
  }
  authProfiler().endStep("TokenStore.SaveUsers");

  if (!preferences_) throw std::runtime_error("LoginUseCase: no preferences to save the logged-in flag");
  co_await preferences_->saveIsLoggedIn(true);

  authProfiler().startStep("Syncers.Initialize", "Initialisation des syncers (non-bloquant)");
  if (auto syncers = givenOrLocated(options_.syncers)) initializeSyncers(std::move(syncers)).detach();
  authProfiler().endStep("Syncers.Initialize");
}

}  // namespace ulvi
