#pragma once

// ForceUserSyncUseCase: runs a full synchronisation of the first user and channel syncer of the registry at
// once, making the syncers first when there is none. It lives beside the syncer because it needs the
// registry, which the use-case layer sits below.

#include <functional>
#include <memory>

#include "ulvi_common/domain/usecase/user/force_user_sync_use_case_interface.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::syncer {

class KarvoDataSyncerStore;

class ForceUserSyncUseCase final : public ForceUserSyncUseCaseInterface {
 public:
  // Empty: the current service locator's registry, looked up at each call.
  explicit ForceUserSyncUseCase(std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry = {});
  // False when no user syncer exists even after the syncers were made again, or on a failure (with the
  // generic server popup).
  base::async::Task<bool> execute() override;

 private:
  base::async::Task<bool> body();
  std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry_;
};

// Registers the use case under ForceUserSyncUseCaseInterface, the user store under its interfaces and the
// channel store under its interfaces (lazy singletons).
void registerUserAndChannelStores(di::ServiceLocator& locator);

}  // namespace ulvi::syncer
