/*
 * Installs a print sink and a platform instance for the whole process, then puts the previous ones
 * back in reverse order.
 */
#include "tests/support/bluetooth/bluetooth_fixture.h"

#include <algorithm>

namespace tevra::test {

BluetoothFixture::BluetoothFixture() {
  previousSink_ = karvo_bluetooth::setPrintSink([this](std::string_view line) { printed.emplace_back(line); });
  platform = karvo_bluetooth::MethodChannelKarvoBluetooth::create(messenger.app());
  previous_ = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(platform);
  settle();
}

BluetoothFixture::~BluetoothFixture() {
  karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previous_);
  // Released before the loop settles, so work queued by its teardown still runs while the sink
  // captures lines.
  platform.reset();
  settle();
  karvo_bluetooth::setPrintSink(std::move(previousSink_));
}

bool BluetoothFixture::printedLine(const std::string& line) const {
  return std::find(printed.begin(), printed.end(), line) != printed.end();
}

}  // namespace tevra::test
