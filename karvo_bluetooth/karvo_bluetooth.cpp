#include "karvo_bluetooth/karvo_bluetooth.h"

#include "karvo_bluetooth/platform.h"

namespace karvo_bluetooth {

using base::async::Task;

Task<std::optional<bool>> KarvoBluetooth::isAvailable() {
  auto p = KarvoBluetoothPlatform::instance();
  co_return co_await p->isAvailable();
}
Task<std::optional<bool>> KarvoBluetooth::isEnabled() {
  auto p = KarvoBluetoothPlatform::instance();
  co_return co_await p->isEnabled();
}
Task<void> KarvoBluetooth::setAuthSecret(std::string secret) {
  auto p = KarvoBluetoothPlatform::instance();
  co_await p->setAuthSecret(std::move(secret));
}
DiscoveryStream KarvoBluetooth::startDiscovery() { return KarvoBluetoothPlatform::instance()->startDiscovery(); }
Task<void> KarvoBluetooth::cancelDiscovery() {
  auto p = KarvoBluetoothPlatform::instance();
  co_await p->cancelDiscovery();
}
Task<bool> KarvoBluetooth::bondDeviceAtAddress(std::string address) {
  auto p = KarvoBluetoothPlatform::instance();
  co_return co_await p->bondDeviceAtAddress(std::move(address));
}
Task<BluetoothBondState> KarvoBluetooth::getBondStateForAddress(std::string address) {
  auto p = KarvoBluetoothPlatform::instance();
  co_return co_await p->getBondStateForAddress(std::move(address));
}

}  // namespace karvo_bluetooth
