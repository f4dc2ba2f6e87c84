/*
 * Connects the login services to the service locator and adapts the stores to the callbacks those
 * services expect. Nothing is started here: the badge and kiosk services are built by factories on
 * first request, and badge monitoring still needs its start() call. The factories and several
 * callbacks hold the locator by reference, so it must outlive the services built from it.
 * Registrations that already exist are left in place.
 */
#include "ulvi_common/services/login/login_services_registration.h"

#include <memory>
#include <string>
#include <vector>

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/login/badge_login_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/login/smart_card_service.h"
#include "ulvi_common/services/login/user_activity_manager.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// The process-wide instances live for the process; the locator only names them.
template <class T>
std::shared_ptr<T> unowned(T& instance) {
  // The deleter does nothing, so releasing the last pointer leaves the instance alone. Use it only
  // for objects that outlive every holder; on an ordinary heap object it would leak.
  return std::shared_ptr<T>(&instance, [](T*) {});
}

}  // namespace

void registerLoginServices(di::ServiceLocator& locator) {
  if (!locator.isRegistered<UserActivityManagerInterface>())
    locator.registerSingleton<UserActivityManagerInterface>(
        unowned<UserActivityManagerInterface>(UserActivityManager::instance()));
  if (!locator.isRegistered<SmartCardService>())
    locator.registerSingleton<SmartCardService>(unowned(SmartCardService::instance()));
  locator.registerLazySingletonIfAbsent<BadgeLoginService>([&locator] {
    BadgeLoginServiceDeps deps;
    // The service keeps a plain pointer, so the registered card service has to outlive it.
    deps.smartCards = locator.get<SmartCardService>().get();
    // The history store is optional: without one, each badge is reported as unknown.
    deps.history = locator.tryGet<LoginHistoryStore>();
    // The user store is looked up on each call and not when the service is built, so building it
    // does not require the store yet.
    auto users = [&locator] { return locator.get<UserStore>(); };
    deps.session.currentUserName = [users]() -> std::optional<std::string> {
      auto user = users()->user();
      if (!user) return std::nullopt;
      // The e-mail comes first because this name is compared with the one the login history gives
      // for a badge; a different form of the same person's name would be taken for a switch of
      // users.
      return user->email() ? user->email() : user->username();
    };
    deps.session.isLoggedIn = [users] { return users()->isLoggedIn(); };
    deps.session.isKioskLoggedIn = [users] { return users()->isKioskLoggedIn(); };
    deps.session.user = [users] { return users()->user(); };
    deps.session.logout = [users] { return users()->logout(); };
    // The last argument arrives as true except within a kiosk session, where the badge service
    // passes false.
    deps.session.login = [users](std::string username, std::string password, std::string label, bool clearStores) {
      return users()->login(std::move(username), std::move(password), std::move(label), clearStores);
    };
    deps.session.clearUserTokens = [&locator] { locator.get<TokenStore>()->clearUserSessions(); };
    return std::make_shared<BadgeLoginService>(std::move(deps));
  });
}

void registerKioskAuthService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<KioskAuthService>([&locator] {
    KioskAuthServiceDeps deps;
    deps.storage = locator.tryGet<KarvoSecureStorage>();
    // Falls back to the process-wide storage, which KioskAuthService dereferences without a null
    // test.
    if (!deps.storage) deps.storage = unowned(KarvoSecureStorage::instance());
    // The token store is requested with get, the use case and the syncers with tryGet, as the
    // service handles their absence: without syncers it skips the load, and without the use case a
    // login attempt raises an error that the check catches.
    deps.tokenStore = locator.get<TokenStore>();
    deps.loginKioskCase = locator.tryGet<LoginKioskCase>();
    deps.syncers = locator.tryGet<KarvoDataSyncerStoreInterface>();
    auto api = locator.tryGet<api::KarvoApiService>();
    // Holds the API service and asks it for its client at each call, so a rebuilt client is picked
    // up. A null result makes the discovery fail with a logged error.
    deps.logistic = [api]() -> std::shared_ptr<ulvi_api::UlvicoreAccountOperations> {
      return api ? api->logistic() : nullptr;
    };
    // The locator's, which the kiosk's splash may have set gathering ahead.
    auto device = locator.tryGet<DeviceInfoService>();
    if (!device) device = std::make_shared<DeviceInfoService>();
    // The closure shares ownership of the device service, which keeps one created just above alive
    // as long as the kiosk service.
    deps.deviceInfo = [device] { return device->takeGatheredPayload(); };
    auto sync = std::make_shared<usecase::SyncOpenAPICredentialsUseCase>();
    deps.syncCredentials = [sync](std::string username, std::string password, std::string userId, std::string label) {
      usecase::SyncCredentialsParams params{std::move(username), std::move(password), std::move(userId),
                                            std::move(label)};
      return sync->execute(std::move(params));
    };
    deps.setKioskable = [&locator](bool value) {
      // Looked up at each call; without a user store the flag is simply not set.
      if (auto users = locator.tryGet<UserStore>()) users->setIsKioskable(value);
    };
    return std::make_shared<KioskAuthService>(std::move(deps));
  });
  // Both types resolve to the same object. A second instance would have its own running_ and
  // loading_, and callers using the interface could not wait for a check begun through the class.
  locator.registerLazySingletonIfAbsent<KioskAuthServiceInterface>(
      [&locator]() -> std::shared_ptr<KioskAuthServiceInterface> { return locator.get<KioskAuthService>(); });
}

}  // namespace ulvi
