#pragma once

// One page of an organization's notification events from the server that serves it: the core server for a
// migrated organization (the client under the given instance URL, else the logistic one), the configured
// open API otherwise. Never throws and shows no popup: a failure is a result with its text.

#include <memory>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/notification/models/notification_events_models.h"
#include "ulvi_common/domain/usecase/service_clients.h"

namespace ulvi {
class CurrentOrganizationInterface;
class FleetStoreInterface;
}  // namespace ulvi

namespace ulvi::usecase {

class GetNotificationEventsUseCase : public BaseUseCase<GetNotificationEventsResult, GetNotificationEventsParams> {
 public:
  struct Deps {
    // Each default: the service locator's at each call.
    std::shared_ptr<ServiceClients> clients{};
    std::shared_ptr<CurrentOrganizationInterface> current{};
    std::shared_ptr<FleetStoreInterface> fleet{};
  };
  GetNotificationEventsUseCase() = default;
  explicit GetNotificationEventsUseCase(Deps deps) : deps_(std::move(deps)) {}
  base::async::Task<GetNotificationEventsResult> execute(GetNotificationEventsParams params) override;

 private:
  Deps deps_;
};

}  // namespace ulvi::usecase
