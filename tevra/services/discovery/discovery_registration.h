#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::services::discovery {

// The locator name under which the mDNS source (a SensorDiscoverySource) is registered; the Bluetooth
// source is registered as the one BluetoothSensorDiscoverySource. Either may be missing.
inline constexpr const char* kMdnsSourceName = "mdns";

// Registers SensorDiscoveryService as a lazy singleton, then builds the DiscoveryWatcher over the session's
// UserStore and the fleet store, starts it and registers it. The UserStore and the fleet store must be
// registered already (lazily is enough).
void registerDiscoveryServices(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::services::discovery
