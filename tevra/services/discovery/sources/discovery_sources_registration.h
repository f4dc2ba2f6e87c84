#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::services::discovery {

// Registers the real sources where the sensor discovery service looks for them, as lazy singletons: the mDNS
// source (over the Avahi daemon) under SensorDiscoverySource named "mdns", the Bluetooth source as the
// BluetoothSensorDiscoverySource. Call before the discovery service is first used. The Bluetooth source
// records signal samples in the discovery service's store, found in the locator when a sample arrives.
void registerDiscoverySources(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::services::discovery
