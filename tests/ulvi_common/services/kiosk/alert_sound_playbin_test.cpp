// The alert sound end to end: the monitor, the sound's state machine, the channel and the real playbin of the
// audio player plug-in into a fakesink. Built where the plug-in is (GTK and GStreamer installed).
#ifdef TEVRA_HAVE_AUDIO_PLUGIN

#include <gtest/gtest.h>

#include "base/rx/observable.h"
#include "engine/messenger.h"
#include "plugins/audio_player_plugin.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"
#include "ulvi_common/services/kiosk/audio_player.h"
#include "ulvi_common/utils/console.h"

namespace ulvi {
namespace {

// The least a plug-in needs to register: a messenger, a name and a place to be kept. It has no
// view, as sound needs no window. It holds the messenger by reference, so the messenger must
// outlive it.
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

// The sensor is online with fall detection enabled, so the front state alone decides the alert:
// value_1 is calm, value_2 is a fall.
ulvicore::Room roomIn(ulvicore::FrontState state) {
  ulvicore::Room r;
  r.label = "room";
  r.frontstate = state;
  r.sensor = ulvicore::RoomSensor{};
  r.sensor->isOnline = 1;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true};
  return r;
}

TEST(AlertSoundPlaybin, ARoomInAlertPlaysTheSoundAndTakingItInChargePausesIt) {
  std::vector<std::string> lines;
  ScopedConsoleSink sink{[&](std::string_view line) { lines.emplace_back(line); }};
  engine::Messenger messenger;  // the GLib loop, where the player's bus is watched too
  Registrar registrar{messenger};
  plugins::registerAudioPlayerPlugin(registrar, {.audioSink = "fakesink", .bundleDir = TEVRA_SOURCE_DIR});
  TevraAlertSoundService sound{std::shared_ptr<AudioPlayer>(makeChannelAudioPlayer(messenger.app()))};

  auto room = std::make_shared<ObservableRoom>();
  room->setOid(std::string("r1"));
  // The room starts calm so that the sound is triggered by a change seen while monitoring, not by
  // the first scan.
  room->SourceDTO_Rooms().set("k", roomIn(ulvicore::FrontState::value_1));
  base::rx::Observable<std::vector<std::shared_ptr<ObservableRoom>>> rooms{{room}};
  AlertMonitorService monitor{{.rooms = [&] { return rooms.get(); }}};
  monitor.setSoundService(&sound);
  monitor.startMonitoring();

  room->SourceDTO_Rooms().set("k", roomIn(ulvicore::FrontState::value_2));
  // The player answers through the GLib loop, so the loop has to turn until the start has settled;
  // only then does isPlaying() mean anything.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !sound.isBusy(); }));
  EXPECT_TRUE(sound.isPlaying());

  // The front state stays value_2; the mark alone takes the room out of alert and leads to the
  // pause.
  room->markAlertHandledOptimistically();
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !sound.isBusy(); }));
  EXPECT_FALSE(sound.isPlaying());
  monitor.stopMonitoring();
  // The sound service reports a failed start on the console and does not throw, so the captured
  // lines are searched for its error text.
  for (const auto& l : lines) EXPECT_EQ(l.find("Erreur"), std::string::npos) << l;
  // Gives up the plug-in while the messenger it registered with still exists.
  registrar.kept.clear();
}

}  // namespace
}  // namespace ulvi

#endif
