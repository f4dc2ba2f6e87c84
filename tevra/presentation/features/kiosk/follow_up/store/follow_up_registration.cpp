#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_registration.h"

#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace tevra::kiosk::follow_up {

void registerFollowUpStores(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<MultiFollowUpStore>([&locator] {
    MultiFollowUpOptions options;
    if (locator.isRegistered<ulvi::SharedPreferenceHelper>()) {
      options.preferences = locator.get<ulvi::SharedPreferenceHelper>();
    }
    return std::make_shared<MultiFollowUpStore>(std::move(options));
  });
  locator.registerLazySingletonIfAbsent<ulvi::MultiFollowUpStoreInterface>(
      [&locator] { return locator.get<MultiFollowUpStore>(); });
  locator.registerLazySingletonIfAbsent<SensorStore>([&locator] {
    std::shared_ptr<ulvi::UserStore> users;
    if (locator.isRegistered<ulvi::UserStore>()) users = locator.get<ulvi::UserStore>();
    SensorStoreOptions options;
    options.isAdmin = [users] {
      const auto user = users ? users->user() : nullptr;
      return user && user->role() == ulvi::ROLES.at("admin");
    };
    return std::make_shared<SensorStore>(std::move(options));
  });
  locator.registerLazySingletonIfAbsent<FollowUpStore>([] { return std::make_shared<FollowUpStore>(); });
}

}  // namespace tevra::kiosk::follow_up
