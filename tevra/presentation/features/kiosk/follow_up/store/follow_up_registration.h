#pragma once

// The follow-up stores of the kiosk view, as lazy singletons of the service locator: MultiFollowUpStore
// (also under ulvi::MultiFollowUpStoreInterface, for the floating windows and the shell's badge),
// SensorStore and FollowUpStore.
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::kiosk::follow_up {

void registerFollowUpStores(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::kiosk::follow_up
