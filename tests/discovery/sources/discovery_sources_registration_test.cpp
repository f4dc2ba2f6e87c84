/*
 * Checks that registration puts both sources under the keys by which they are looked up: mDNS by
 * interface and name, Bluetooth by its own interface alone.
 */
#include "tevra/services/discovery/sources/discovery_sources_registration.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "tevra/services/discovery/discovery_registration.h"
#include "tevra/services/discovery/sources/bluetooth_discovery_service.h"
#include "tevra/services/discovery/sources/mdns_discovery_service.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::services::discovery {
namespace {

TEST(DiscoverySourcesRegistration, SourcesSitWhereTheDiscoveryServiceLooks) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ulvi::di::ServiceLocator locator;
  registerDiscoverySources(locator);
  // The cast also yields null when nothing is registered, so each line checks both presence and
  // concrete type.
  EXPECT_TRUE(std::dynamic_pointer_cast<MdnsDiscoveryService>(locator.tryGet<SensorDiscoverySource>(kMdnsSourceName)));
  EXPECT_TRUE(std::dynamic_pointer_cast<BluetoothDiscoveryService>(locator.tryGet<BluetoothSensorDiscoverySource>()));
}

}  // namespace
}  // namespace tevra::services::discovery
