/*
 * Runs a full user sync on demand through the first suitable syncer in the registry, initializing
 * the syncers once if none is there. The outcome is a bool: exceptions are logged and shown to the
 * user, not passed on.
 */
#include "ulvi_common/api/syncer/sp/user/force_user_sync_use_case.h"

#include <utility>

#include "ulvi_common/api/syncer/interfaces/user_sync_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

std::shared_ptr<KarvoDataSyncer> firstUserSyncer(const KarvoDataSyncerStore& registry) {
  // The kind alone is not enough: the cast must succeed too, which the caller relies on later.
  for (const auto& s : registry.syncers().peek())
    if (s && s->kind() == SyncerKind::SPUserAndNotificationChannel &&
        dynamic_cast<UserAndNotificationSyncInterface*>(s.get()))
      return s;
  return nullptr;
}

}  // namespace

ForceUserSyncUseCase::ForceUserSyncUseCase(std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry)
    : registry_(std::move(registry)) {
  // The default looks the registry up at each run, not at construction.
  if (!registry_) registry_ = [] { return di::ServiceLocator::current().get<KarvoDataSyncerStore>(); };
}

base::async::Task<bool> ForceUserSyncUseCase::execute() { return body(); }

base::async::Task<bool> ForceUserSyncUseCase::body() {
  auto& log = Logger::instance();
  try {
    auto registry = registry_();
    auto syncer = firstUserSyncer(*registry);
    if (!syncer) {
      log.user("⚠️ No user syncer found, re-initializing syncers");
      co_await registry->initializeSyncers();
      // Searched again because initialization may have added the syncer; there is no second retry.
      syncer = firstUserSyncer(*registry);
      if (!syncer) {
        log.user("❌ No user syncer found after re-init");
        co_return false;
      }
    }
    // The reference cast would throw on a mismatch, but firstUserSyncer has already tested it.
    co_await dynamic_cast<UserAndNotificationSyncInterface&>(*syncer).performFullSync();
    log.user("✅ User synchronization forced");
    co_return true;
  } catch (const std::exception& e) {
    log.userError("❌ Error while forcing user synchronization: ", e);
  }
  // Reached only after an exception; a missing syncer returns false earlier, with a log line
  // alone.
  ErrorDisplayService::showGenericErrorStatic("server");
  co_return false;
}

void registerUserAndChannelStores(di::ServiceLocator& locator) {
  registerULVIUserStore(locator);
  registerNotificationChannelStore(locator);
  locator.registerLazySingleton<ForceUserSyncUseCaseInterface>([] { return std::make_shared<ForceUserSyncUseCase>(); });
}

}  // namespace ulvi::syncer
