#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// Registers the process's LoginHistoryStore as a lazy singleton over the application's secure storage. Creating it
// starts loading the stored list; the start-up sequence awaits `initialize()` before the badge login service starts.
void registerLoginHistoryStore(di::ServiceLocator& locator);

}  // namespace ulvi
