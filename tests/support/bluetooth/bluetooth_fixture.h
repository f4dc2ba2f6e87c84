#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/environment.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"
#include "karvo_bluetooth/print.h"
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"

namespace tevra::test {

// A manual loop, a messenger, the fake plug-in on its platform end and the real platform on its
// application end, installed as the process instance; captures the printed lines.
class BluetoothFixture {
 public:
  BluetoothFixture();
  ~BluetoothFixture();

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  base::sys::FakeEnvironment environment;
  base::sys::ScopedEnvironment scopedEnvironment{environment};
  engine::Messenger messenger{scheduler};
  FakeKarvoBluetoothPlugin plugin{messenger.platform()};
  std::shared_ptr<karvo_bluetooth::MethodChannelKarvoBluetooth> platform;
  std::vector<std::string> printed;

  void settle() { scheduler.runUntilIdle(); }
  bool printedLine(const std::string& line) const;

 private:
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> previous_;
  karvo_bluetooth::PrintSink previousSink_;
};

}  // namespace tevra::test
