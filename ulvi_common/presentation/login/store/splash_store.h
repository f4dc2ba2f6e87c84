#pragma once

// The start-up splash flag: the root view raises it while its start-up work runs and shows only the splash
// page meanwhile.

#include <string>

#include "base/rx/observable.h"

namespace ulvi {
namespace di {
class ServiceLocator;
}

class SplashStore {
 public:
  SplashStore() = default;
  SplashStore(const SplashStore&) = delete;
  SplashStore& operator=(const SplashStore&) = delete;

  // Tracked; false at creation.
  bool isLoading() const { return isLoading_.get(); }
  // Action.
  void setIsLoading(bool value);

  // "isLoading: " and the value, a line break and four spaces.
  std::string toString() const;

 private:
  base::rx::Observable<bool> isLoading_{false, "_SplashStore.isLoading"};
};

// One SplashStore for the process, made on its first lookup; nothing when one is registered.
void registerSplashStore(di::ServiceLocator& locator);

}  // namespace ulvi
