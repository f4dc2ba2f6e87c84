#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// VersionCheckService as a lazy singleton over the locator's KarvoApiService (looked up at creation); the start-up
// sequence calls its initialize 2 s after the root view started.
void registerVersionCheckService(di::ServiceLocator& locator);

}  // namespace ulvi
