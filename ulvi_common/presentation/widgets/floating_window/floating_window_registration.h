#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// Registers the FloatingWindowService as a lazy singleton over the registered SharedPreferenceHelper (without
// one, geometry is kept for the run only).
void registerFloatingWindowService(di::ServiceLocator& locator);

}  // namespace ulvi
