#include "ulvi_common/domain/store/auth/user_store_registration.h"

#include <memory>

#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/usecase/auth/is_logged_in_use_case.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/security/karvo_secure_storage.h"

namespace ulvi {
namespace {

template <class T>
std::shared_ptr<T> optional(di::ServiceLocator& locator) {
  return locator.tryGet<T>();
}

}  // namespace

void registerUserStore(di::ServiceLocator& locator) {
  locator.registerLazySingleton<IsLoggedInUseCase>(
      [&locator] { return std::make_shared<IsLoggedInUseCase>(locator.get<TokenStore>()); });
  locator.registerLazySingleton<SaveLoginStatusUseCase>(
      [&locator] { return std::make_shared<SaveLoginStatusUseCase>(locator.get<SharedPreferenceHelper>()); });
  locator.registerLazySingleton<UserStore>([&locator] {
    UserStoreServices services;
    services.tokenStore = locator.get<TokenStore>();
    // The process's secure storage unless one is registered.
    services.secureStorage = optional<KarvoSecureStorage>(locator);
    return std::make_shared<UserStore>(locator.get<IsLoggedInUseCase>(), locator.get<SaveLoginStatusUseCase>(),
                                       optional<LoginUseCase>(locator), optional<LoginKioskCase>(locator),
                                       optional<ErrorStore>(locator), optional<ResetPasswordRequestUseCase>(locator),
                                       optional<ChangePasswordUseCase>(locator), optional<WhoAmIUseCase>(locator),
                                       optional<CheckCredentialsUseCase>(locator), std::move(services));
  });
  locator.registerLazySingleton<UserStoreInterface>(
      [&locator]() -> std::shared_ptr<UserStoreInterface> { return locator.get<UserStore>(); });
}

TokenStore::Options sessionTokenStoreOptions() {
  TokenStore::Options options;
  options.identify = [](const User& user) { return HeldUserIdentity{user.username(), user.oid()}; };
  return options;
}

}  // namespace ulvi
