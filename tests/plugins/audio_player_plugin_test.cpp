#include "plugins/audio_player_plugin.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/drive.h"
#include "tests/support/mapped_library.h"
#include "tests/support/source_dir.h"

namespace {

class Registrar final : public engine::PluginRegistrar {
 public:
  explicit Registrar(engine::Messenger& m) : messenger_(m) {}
  const std::string& name() const override { return name_; }
  engine::BinaryMessenger& messenger() override { return messenger_.platform(); }
  GtkWidget* view() override { return nullptr; }
  void keep(std::shared_ptr<void> plugin) override { kept.push_back(std::move(plugin)); }
  std::vector<std::shared_ptr<void>> kept;

 private:
  engine::Messenger& messenger_;
  std::string name_ = "audio";
};

// The real playbin with the committed sound, into a fakesink (no sound device in CI). The channel and the
// player's bus both run on the GLib loop, which the driver iterates until each answer is in.
class AudioPlayerPluginTest : public ::testing::Test {
 protected:
  AudioPlayerPluginTest() {
    plugins::registerAudioPlayerPlugin(registrar, {.audioSink = "fakesink", .bundleDir = TEVRA_SOURCE_DIR});
  }
  ~AudioPlayerPluginTest() override { registrar.kept.clear(); }

  engine::Value call(std::string method, engine::Value args = {}) {
    return tevra::test::driveGlib(app.invoke(std::move(method), std::move(args)));
  }
  static engine::Value open(std::string url) {
    return engine::Value(engine::Value::Map{{"url", engine::Value(std::move(url))}, {"loop", engine::Value(true)}});
  }

  engine::Messenger messenger;
  Registrar registrar{messenger};
  engine::MethodChannel app{messenger.app(), "audio_player/methods"};
};

TEST_F(AudioPlayerPluginTest, OpensPlaysAndPausesTheAlertSound) {
  EXPECT_NO_THROW(call("open", open("asset:///assets/sounds/fall.mp3")));
  EXPECT_NO_THROW(call("play"));
  EXPECT_NO_THROW(call("pause"));
  EXPECT_NO_THROW(call("open", open("asset:///assets/sounds/fall.mp3")));  // again from the beginning
  EXPECT_NO_THROW(call("play"));
}

// The alert sound (MP3) is decoded by mpg123's decoder: libav's, which Debian ranks alike, maps libavcodec,
// libavfilter and their dependencies (35 MB of files) with the first alarm.
TEST_F(AudioPlayerPluginTest, TheAlertSoundIsDecodedWithoutLibav) {
  gst_init(nullptr, nullptr);
  GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
  if (!mpg123) GTEST_SKIP() << "no mpg123audiodec (gstreamer1.0-plugins-good)";
  gst_object_unref(mpg123);
  ASSERT_FALSE(tevra::test::libraryMapped("libavcodec"));
  EXPECT_NO_THROW(call("open", open("asset:///assets/sounds/fall.mp3")));
  EXPECT_NO_THROW(call("play"));
  EXPECT_FALSE(tevra::test::libraryMapped("libavcodec"));
}

TEST_F(AudioPlayerPluginTest, AMissingOrRefusedSoundFailsTheCall) {
  struct Case {
    std::string url;
    std::string code;
  };
  for (const auto& c : std::vector<Case>{{"asset:///assets/sounds/missing.mp3", "open_failed"},
                                         {"asset:///../secret.mp3", "bad_arguments"},
                                         {"https://example.com/a.mp3", "bad_arguments"}}) {
    try {
      call("open", open(c.url));
      ADD_FAILURE() << c.url << " opened";
    } catch (const engine::PlatformException& e) {
      EXPECT_EQ(e.code(), c.code) << c.url;
    }
  }
}

}  // namespace
