#include "ulvi_common/domain/store/login/login_history_registration.h"

#include <exception>
#include <memory>

#include "base/async/errors.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

base::async::Task<void> initializeInBackground(std::shared_ptr<LoginHistoryStore> store) {
  try {
    co_await store->initialize();
  } catch (...) {
    smartPrint("Error initializing LoginHistoryStore: " + base::async::describeError(std::current_exception()));
  }
}

}  // namespace

void registerLoginHistoryStore(di::ServiceLocator& locator) {
  locator.registerLazySingleton<LoginHistoryStore>([] {
    auto store = std::make_shared<LoginHistoryStore>(KarvoSecureStorage::instance());
    initializeInBackground(store).detach();
    return store;
  });
}

}  // namespace ulvi
