#include "ulvi_common/services/kiosk/alert_sound_service.h"

#include <functional>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/rx/observable.h"
#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/kiosk/audio_player.h"

namespace ulvi {
namespace {

using Calls = std::vector<std::string>;
using RoomPtr = std::shared_ptr<ObservableRoom>;

// Records what the sound asked of it; an open can be held until the test lets it finish, or fail.
class FakeAudioPlayer final : public AudioPlayer {
 public:
  base::async::Task<void> open(std::string url, bool loop) override {
    calls.push_back("open " + url + (loop ? " loop" : ""));
    if (failOpens > 0) {
      --failOpens;
      throw std::runtime_error("no audio device");
    }
    if (hold) {
      held.emplace();
      auto wait = held->future();
      co_await std::move(wait);
    }
    co_return;
  }
  base::async::Task<void> play() override {
    calls.push_back("play");
    co_return;
  }
  base::async::Task<void> pause() override {
    calls.push_back("pause");
    co_return;
  }

  Calls calls;
  int failOpens = 0;
  bool hold = false;
  std::optional<base::async::Completer<void>> held;
};

const std::string kOpen = "open asset:///assets/sounds/fall.mp3 loop";

class AlertSoundTest : public test::KioskTest {
 protected:
  AlertSoundTest() {
    monitor.setSoundService(&sound);
    for (const char* oid : {"r1", "r2"}) {
      auto room = std::make_shared<ObservableRoom>();
      room->setOid(std::string(oid));
      room->SourceDTO_Rooms().set("k", record(ulvicore::FrontState::value_1));
      list.push_back(room);
    }
    rooms.set(list);
  }
  ~AlertSoundTest() override { monitor.stopMonitoring(); }

  // A core room online in `state`, fall detection on (value_2 is a fall).
  static ulvicore::Room record(ulvicore::FrontState state) {
    ulvicore::Room r;
    r.label = "room";
    r.frontstate = state;
    r.sensor = ulvicore::RoomSensor{};
    r.sensor->isOnline = 1;
    r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true};
    return r;
  }
  void fall(std::size_t i) { list[i]->SourceDTO_Rooms().set("k", record(ulvicore::FrontState::value_2)); }
  void calm(std::size_t i) { list[i]->SourceDTO_Rooms().set("k", record(ulvicore::FrontState::value_1)); }

  std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
  TevraAlertSoundService sound{player, &scheduler_};
  std::vector<RoomPtr> list;
  base::rx::Observable<std::vector<RoomPtr>> rooms{{}};
  int scans = 0;  // the monitor's passes over the rooms
  AlertMonitorService monitor{{.rooms = [this] {
    ++scans;
    return rooms.get();
  }}};
};

// A live stream changes postures all the time; only a change of a room's alert status makes the monitor look
// at every room again.
TEST_F(AlertSoundTest, APostureChangeDoesNotMakeTheMonitorScanAgain) {
  monitor.startMonitoring();
  ASSERT_EQ(scans, 1);
  list[0]->SourceDTO_Rooms().set("k", record(ulvicore::FrontState::value_4));  // walking: another front state
  EXPECT_EQ(list[0]->frontState().icon, FrontIcon::walking);
  EXPECT_EQ(scans, 1);
  fall(0);
  EXPECT_EQ(scans, 2);
  EXPECT_EQ(monitor.activeAlertRooms(), (std::set<std::string>{"r1"}));
}

TEST_F(AlertSoundTest, RoomsEnteringAlertStartTheSoundOnceAndTakingAllInChargePausesIt) {
  monitor.startMonitoring();
  fall(0);
  fall(1);
  scheduler_.runUntilIdle();
  EXPECT_EQ(player->calls, (Calls{kOpen, "play"}));
  EXPECT_EQ(monitor.activeAlertRooms(), (std::set<std::string>{"r1", "r2"}));
  EXPECT_NE(printed().find("2 chambre(s) avec alerte(s) active(s)"), std::string::npos);

  list[0]->markAlertHandledOptimistically();
  EXPECT_EQ(player->calls.size(), 2u) << "one room still in alert";
  list[1]->markAlertHandledOptimistically();
  EXPECT_EQ(player->calls, (Calls{kOpen, "play", "pause"}));
  EXPECT_FALSE(sound.isPlaying());

  // The marks lapse while the server still reports both alerts: the rooms are new again.
  scheduler_.advance(ObservableRoom::kMarkLifetime);
  EXPECT_EQ(player->calls, (Calls{kOpen, "play", "pause", kOpen, "play"}));

  // A room leaving while another remains changes nothing; the last one stops the sound.
  calm(0);
  EXPECT_EQ(player->calls.size(), 5u);
  list[1]->setOid(std::nullopt);  // its key becomes its label: a room new to the set, already sounding
  EXPECT_EQ(player->calls.size(), 5u);
  calm(1);
  EXPECT_EQ(player->calls.back(), "pause");

  // Leaving the kiosk view forgets the rooms: on return a room already in alert sounds again.
  fall(0);
  monitor.stopMonitoring();
  EXPECT_TRUE(monitor.activeAlertRooms().empty());
  EXPECT_EQ(player->calls.back(), "pause");
  player->calls.clear();
  monitor.startMonitoring();
  EXPECT_EQ(player->calls, (Calls{kOpen, "play"}));
}

// The kiosk reads rooms new to the monitor after its next frame: a fleet's first answer draws its first
// screen before 2,000 rooms' alert states are read. Once read, a room is watched as any other.
TEST_F(AlertSoundTest, RoomsNewToTheMonitorAreReadWhenItsLaterRuns) {
  std::vector<std::function<void()>> due;
  auto later = [&](std::function<void()> fn) { due.push_back(std::move(fn)); };
  auto runDue = [&] {
    auto now = std::move(due);
    due.clear();
    for (auto& fn : now) fn();
    scheduler_.runUntilIdle();
  };
  AlertMonitorService deferred{{.rooms = [this] { return rooms.get(); }, .later = later}};
  deferred.setSoundService(&sound);
  fall(0);
  deferred.startMonitoring();
  EXPECT_TRUE(deferred.activeAlertRooms().empty());
  ASSERT_EQ(due.size(), 1u);
  runDue();
  EXPECT_EQ(deferred.activeAlertRooms(), (std::set<std::string>{"r1"}));
  EXPECT_EQ(player->calls, (Calls{kOpen, "play"}));
  fall(1);
  EXPECT_EQ(deferred.activeAlertRooms(), (std::set<std::string>{"r1", "r2"})) << "admitted rooms are watched";

  // The last alert read ends while a room arrives in alert: the sound goes on, not paused and started again.
  auto r3 = std::make_shared<ObservableRoom>();
  r3->setOid(std::string("r3"));
  r3->SourceDTO_Rooms().set("k", record(ulvicore::FrontState::value_2));
  list.push_back(r3);
  rooms.set(list);
  calm(0);
  calm(1);
  EXPECT_EQ(player->calls, (Calls{kOpen, "play"}));
  runDue();
  EXPECT_EQ(deferred.activeAlertRooms(), (std::set<std::string>{"r3"}));
  EXPECT_TRUE(sound.isPlaying());
  calm(2);
  EXPECT_EQ(player->calls.back(), "pause");

  // A monitor stopped or gone before its later runs reads nothing then.
  list.push_back(std::make_shared<ObservableRoom>());
  rooms.set(list);
  deferred.stopMonitoring();
  {
    AlertMonitorService gone{{.rooms = [this] { return rooms.get(); }, .later = later}};
    gone.startMonitoring();
  }
  EXPECT_EQ(due.size(), 2u);
  runDue();
  EXPECT_FALSE(deferred.isMonitoring());
}

TEST_F(AlertSoundTest, AStopThatComesWhileTheSoundOpensWins) {
  player->hold = true;
  monitor.startMonitoring();
  fall(0);
  EXPECT_TRUE(sound.isBusy());
  calm(0);  // the alert ends before the player is ready
  sound.playAlertSound();
  sound.stopAlertSound();
  player->held->complete();
  scheduler_.runUntilIdle();
  EXPECT_EQ(player->calls, (Calls{kOpen, "pause"}));
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_FALSE(sound.isBusy());

  // A start wanted again while a start runs is served by that start alone.
  fall(0);
  sound.stopAlertSound();
  sound.playAlertSound();
  player->held->complete();
  EXPECT_EQ(player->calls, (Calls{kOpen, "pause", kOpen, "play"}));
  EXPECT_TRUE(sound.isPlaying());
}

TEST_F(AlertSoundTest, AFailedStartIsRetriedWhileAnAlertIsActive) {
  player->failOpens = 2;
  monitor.startMonitoring();
  fall(0);
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_NE(printed().find("Erreur lors de la lecture du son d'alerte: no audio device"), std::string::npos);
  scheduler_.advance(AlertSoundService::kRetryDelay);
  EXPECT_EQ(player->calls, (Calls{kOpen, kOpen}));
  scheduler_.advance(AlertSoundService::kRetryDelay);
  EXPECT_EQ(player->calls, (Calls{kOpen, kOpen, kOpen, "play"}));
  EXPECT_TRUE(sound.isPlaying());

  // Once the alerts are over a failing player is left alone.
  calm(0);
  player->calls.clear();
  player->failOpens = 5;
  fall(1);
  calm(1);
  scheduler_.advance(AlertSoundService::kRetryDelay * 4);
  EXPECT_EQ(player->calls, (Calls{kOpen}));
}

}  // namespace
}  // namespace ulvi
