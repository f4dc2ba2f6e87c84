#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::usecase {

// Registers, as lazy singletons (what is already registered under one of these types stays): the room
// update and move, the roomset creation, update and deletion over the locator's current organization
// (the fleet store), the event video lookup, and the sensor preview under GetPreviewUseCaseInterface.
// The move-and-rename, Wi-Fi scan and shell command use cases are not registered: their callers build them.
void registerFleetUseCases(di::ServiceLocator& locator);

}  // namespace ulvi::usecase
