// The demonstration's Bluetooth as scripts/run gives it: the plug-in's native side under the test variables
// finds a demonstration sensor on the mock BlueZ, bonds, links to its socket and runs "ifaces" after the secret.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/glib_scheduler.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"
#include "karvo_bluetooth/print.h"
#include "plugins/bluetooth_test_rig.h"
#include "tests/support/demo/demo_sensor_rig.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

namespace tevra::test {
namespace {

using base::async::Millis;

TEST(DemoBluetoothRigTest, TheNativeSideUnderTheTestVariablesRunsIfacesOnADemoSensor) {
  // Held by pointer so that it can be built inside the try block and outlive it. An exception from
  // the constructor skips the test with its text as the reason.
  std::unique_ptr<tevra::demo::DemoBluezMock> bluez;
  try {
    bluez = std::make_unique<tevra::demo::DemoBluezMock>();
  } catch (const std::exception& e) {
    GTEST_SKIP() << e.what();
  }
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/tevra-demo-rig-XXXXXX";
  const std::string root = ::mkdtemp(tmpl);
  const std::string secret(64, 'd');
  const std::string name = "ORBPER-5E11A0";
  const std::string address = tevra::demo::demoSensorAddress(name);
  {
    // The enclosing block ends the rig before its folder is deleted below.
    tevra::demo::DemoSensorRig rig(root + "/sockets", secret);
    rig.add(address,
            std::make_unique<tevra::demo::DemoSensorShell>(tevra::demo::DemoSensorShell::Facts{.hostname = name},
                                                           [] { return std::int64_t{1767225600}; }));
    bluez->addDevice(address, name);
    // All three variables must be set before testRigOptionsFromEnvironment() is called further
    // down.
    g_setenv("TEVRA_TEST_SERVER", "1", TRUE);
    g_setenv("TEVRA_TEST_BLUEZ_BUS", bluez->busAddress().c_str(), TRUE);
    g_setenv("TEVRA_TEST_RFCOMM_DIR", rig.folder().c_str(), TRUE);
    {
      // Declared first in this block and so destroyed last, after the messenger that works on it.
      base::async::GlibScheduler scheduler;
      base::async::ScopedScheduler scoped(scheduler);
      auto previousSink = karvo_bluetooth::setPrintSink([](std::string_view) {});
      engine::Messenger messenger(scheduler);
      auto native = plugins::startKarvoBluetoothNative(messenger.platform(), plugins::testRigOptionsFromEnvironment());
      auto platform = karvo_bluetooth::MethodChannelKarvoBluetooth::create(messenger.app());
      auto previous = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(platform);
      services::bluetooth::UlviBtClientConfig config;
      config.secret = secret;
      auto client = std::make_shared<services::bluetooth::UlviBtCommandClient>(address, config);
      // The client's limit of 15 s lies within the pump's 30 s, so a stuck command ends with the
      // client's own error and not with an abandoned wait.
      const auto result = driveGlib(client->runCommand("ifaces", Millis(15000)), Millis(30000));
      EXPECT_TRUE(result.output.has_value()) << result.error.value_or("");
      // The quotes belong to the search, so only the full interface name matches.
      EXPECT_NE(result.output.value_or("").find("\"wlan0\""), std::string::npos);
      // Disconnects while the platform and the native side are still in place to carry it out.
      driveGlib(client->disconnect(), Millis(10000));
      karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previous);
      platform.reset();
      native.reset();
      // Runs the loop briefly so that work left by the resets finishes before the messenger goes.
      pumpGlib([] { return false; }, Millis(20));
      karvo_bluetooth::setPrintSink(std::move(previousSink));
    }
    // The environment belongs to the whole process; left set, the variables would reach tests that
    // run later.
    g_unsetenv("TEVRA_TEST_SERVER");
    g_unsetenv("TEVRA_TEST_BLUEZ_BUS");
    g_unsetenv("TEVRA_TEST_RFCOMM_DIR");
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tevra::test
