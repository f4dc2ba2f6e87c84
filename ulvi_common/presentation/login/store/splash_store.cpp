/*
 * Sets the splash flag inside a named action, prints it with an untracked read so that a reaction
 * calling toString does not depend on it, and registers the shared store.
 */
#include "ulvi_common/presentation/login/store/splash_store.h"

#include <memory>

#include "base/rx/batch.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

void SplashStore::setIsLoading(bool value) {
  base::rx::action("_SplashStore.setIsLoading", [&] { isLoading_.set(value); });
}

std::string SplashStore::toString() const {
  return std::string("isLoading: ") + (isLoading_.peek() ? "true" : "false") + "\n    ";
}

void registerSplashStore(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<SplashStore>([] { return std::make_shared<SplashStore>(); });
}

}  // namespace ulvi
