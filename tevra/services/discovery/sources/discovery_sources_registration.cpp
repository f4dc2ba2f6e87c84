#include "tevra/services/discovery/sources/discovery_sources_registration.h"

#include <memory>

#include "tevra/services/discovery/discovery_registration.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "tevra/services/discovery/sources/avahi_mdns_client.h"
#include "tevra/services/discovery/sources/bluetooth_discovery_service.h"
#include "tevra/services/discovery/sources/mdns_discovery_service.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::services::discovery {

void registerDiscoverySources(ulvi::di::ServiceLocator& locator) {
  ulvi::di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<SensorDiscoverySource>(
      [] {
        MdnsDiscoveryService::Services s;
        s.makeClient = [] { return makeAvahiMdnsClient(); };
        return std::make_shared<MdnsDiscoveryService>(std::move(s));
      },
      kMdnsSourceName);
  locator.registerLazySingleton<BluetoothSensorDiscoverySource>([l] {
    BluetoothDiscoveryService::Services s;
    s.recordRssi = [l](const std::string& address, std::int64_t rssi) {
      if (auto service = l->tryGet<SensorDiscoveryService>()) service->store()->recordRssi(address, rssi);
    };
    return std::make_shared<BluetoothDiscoveryService>(std::move(s));
  });
}

}  // namespace tevra::services::discovery
