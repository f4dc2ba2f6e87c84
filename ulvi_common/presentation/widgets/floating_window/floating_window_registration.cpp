/*
 * Builds the floating window service when it is first requested and looks up the preference helper
 * at that moment, so a helper registered later than this call is still picked up.
 */
#include "ulvi_common/presentation/widgets/floating_window/floating_window_registration.h"

#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"

namespace ulvi {

void registerFloatingWindowService(di::ServiceLocator& locator) {
  locator.registerLazySingleton<FloatingWindowService>([&locator] {
    std::shared_ptr<SharedPreferenceHelper> preferences;
    if (locator.isRegistered<SharedPreferenceHelper>()) preferences = locator.get<SharedPreferenceHelper>();
    return std::make_shared<FloatingWindowService>(std::move(preferences));
  });
}

}  // namespace ulvi
