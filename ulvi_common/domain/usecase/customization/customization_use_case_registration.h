#pragma once

// Registers the customization use cases that are held for the process (list, create, update, delete,
// install, status) as lazy singletons over the locator's API service and token store. The retry and
// mark-applied use cases are made by each caller for its call.

namespace ulvi::di {
class ServiceLocator;
}  // namespace ulvi::di

namespace ulvi::usecase {

// Registers what is not registered yet, CustomizationServers included.
void registerCustomizationUseCases(di::ServiceLocator& locator);

}  // namespace ulvi::usecase
