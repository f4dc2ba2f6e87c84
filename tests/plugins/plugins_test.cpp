/*
 * Registers plug-ins with a fake registry and talks to them from the application end of an
 * in-process messenger. The registry hands the plug-ins the platform end of that same messenger,
 * so a call crosses the link as it would in the program. Work waits on a manual scheduler: a test
 * has to run it, through drive for a method call or runUntilIdle for a stream, before it can judge
 * the result. One table-driven test covers the answer to an unknown method; the others start the
 * media engine and listen to the Bluetooth streams.
 */
#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "plugins/audio_player_plugin.h"
#include "plugins/gtk_integration_plugin.h"
#include "plugins/karvo_bluetooth_plugin.h"
#include "plugins/media_libraries_plugin.h"
#include "plugins/screen_info_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/tray_plugin.h"
#include "plugins/url_launcher_plugin.h"
#include "plugins/video_player_plugin.h"
#include "plugins/window_manager_plugin.h"
#include "tests/support/drive.h"

namespace {

// A registry of our own: the platform end of a link, and what the plug-ins keep.
class FakeRegistrar final : public engine::PluginRegistrar {
 public:
  explicit FakeRegistrar(engine::Messenger& m) : messenger_(m) {}
  const std::string& name() const override { return name_; }
  engine::BinaryMessenger& messenger() override { return messenger_.platform(); }
  GtkWidget* view() override { return nullptr; }
  // The pointer is type-erased, but a shared_ptr<void> still runs the deleter of the real type
  // when the registry goes.
  void keep(std::shared_ptr<void> plugin) override { kept.push_back(std::move(plugin)); }
  std::vector<std::shared_ptr<void>> kept;

 private:
  engine::Messenger& messenger_;
  std::string name_ = "fake";
};

struct PluginCase {
  const char* methodChannel;
  void (*registerWith)(engine::PluginRegistrar*);
};

// The number of rows is also the expected number of kept objects, so a new row needs a plug-in
// that calls keep exactly once.
const PluginCase kPlugins[] = {
    {"audio_player/methods", audio_player_plugin_register_with_registrar},
    {"secure_storage/methods", secure_storage_plugin_register_with_registrar},
    {"gtk_integration/methods", gtk_integration_plugin_register_with_registrar},
    {"media_libraries/methods", media_libraries_plugin_register_with_registrar},
    {"video_player/methods", video_player_plugin_register_with_registrar},
    {"karvo_bluetooth/methods", karvo_bluetooth_plugin_register_with_registrar},
    {"screen_info/methods", screen_info_plugin_register_with_registrar},
    {"tray/methods", tray_plugin_register_with_registrar},
    {"url_launcher/methods", url_launcher_plugin_register_with_registrar},
    {"window_manager/methods", window_manager_plugin_register_with_registrar},
};

class PluginsTest : public ::testing::Test {
 protected:
  // The order of these members matters: each is built on the one before it, and destruction runs
  // backwards, so the kept plug-ins are released while the messenger still exists.
  base::async::ManualScheduler scheduler;
  engine::Messenger messenger{scheduler};
  FakeRegistrar registrar{messenger};
};

TEST_F(PluginsTest, EveryPluginAnswersItsCallsWithNotImplementedNamingChannelAndMethod) {
  for (const auto& plugin : kPlugins) {
    plugin.registerWith(&registrar);
    engine::MethodChannel app(messenger.app(), plugin.methodChannel);
    auto call = app.invoke("someMethod", engine::Value(engine::Value::Map{{"k", engine::Value(1)}}));
    try {
      tevra::test::drive(scheduler, call);
      // Not a fatal failure, so the loop goes on to the remaining plug-ins.
      ADD_FAILURE() << plugin.methodChannel << " answered a call it cannot do";
    } catch (const engine::PlatformException& e) {
      EXPECT_EQ(e.code(), engine::kNotImplemented) << plugin.methodChannel;
      // Not the messenger's "no handler" answer: the plug-in itself is there.
      EXPECT_EQ(e.message(),
                std::string("Method someMethod on channel ") + plugin.methodChannel + " is not implemented");
    }
  }
  // One registry serves the whole loop, so its list grows with each row: ten rows, ten kept
  // objects.
  EXPECT_EQ(registrar.kept.size(), std::size(kPlugins)) << "each plug-in keeps its channels in the registry";
}

// The start-up's media step: the media engine starts, and starting it again is harmless.
TEST_F(PluginsTest, MediaLibrariesInitialiseTheMediaEngine) {
  media_libraries_plugin_register_with_registrar(&registrar);
  engine::MethodChannel app(messenger.app(), "media_libraries/methods");
  for (int i = 0; i < 2; ++i) {
    auto call = app.invoke("ensureInitialized", engine::Value());
    EXPECT_NO_THROW(tevra::test::drive(scheduler, call));
  }
}

TEST_F(PluginsTest, BluetoothStreamsTakeListeners) {
  karvo_bluetooth_plugin_register_with_registrar(&registrar);
  for (const char* name : {"karvo_bluetooth/discovery", "karvo_bluetooth/debug"}) {
    engine::EventChannel app(messenger.app(), name);
    // Declared before the subscription, so it outlives the callback that refers to it.
    std::vector<std::string> errors;
    auto sub = app.listen([](const engine::Value&) { ADD_FAILURE() << "no events expected"; },
                          [&](const engine::PlatformError& e) { errors.push_back(e.code + " " + e.message); });
    // A refusal from the platform end would come on a later loop turn, so an empty list means
    // nothing until the queue has run dry.
    scheduler.runUntilIdle();
    EXPECT_TRUE(errors.empty()) << name;
  }
}

}  // namespace
