#include "ulvi_common/services/kiosk/alert_sound_service.h"

#include <exception>
#include <string>
#include <utility>

#include "ulvi_common/services/kiosk/audio_player.h"
#include "ulvi_common/utils/console.h"

namespace ulvi {
namespace {

void say(const std::string& line) { printLine(line); }

TevraAlertSoundService* processSound = nullptr;  // lives for the process once made

}  // namespace

AlertSoundService::AlertSoundService(base::async::Scheduler* scheduler)
    : scheduler_(scheduler ? *scheduler : base::async::Scheduler::current()) {}

void AlertSoundService::playAlertSound() {
  wanted_ = true;
  step();
}

void AlertSoundService::stopAlertSound() {
  wanted_ = false;
  retry_.cancel();
  step();
}

void AlertSoundService::step() {
  if (busy_) return;  // looked at again when the running operation ends
  if (wanted_ && !playing_) {
    playing_ = true;
    busy_ = true;
    runStart().detach();
  } else if (!wanted_ && playing_) {
    playing_ = false;
    busy_ = true;
    runStop().detach();
  }
}

base::async::Task<void> AlertSoundService::runStart() {
  say("🔊 AlertSoundService: Son d'alerte démarré");
  bool started = true;
  try {
    co_await onStartSound();
  } catch (const std::exception& e) {
    started = false;
    say(std::string("Erreur lors de la lecture du son d'alerte: ") + e.what());
  }
  busy_ = false;
  if (!started) {
    playing_ = false;
    if (wanted_) retry_ = scheduler_.after(kRetryDelay, [this] { step(); });
    co_return;
  }
  step();
}

base::async::Task<void> AlertSoundService::runStop() {
  say("🔊 AlertSoundService: Son d'alerte arrêté");
  try {
    co_await onStopSound();
  } catch (const std::exception& e) {
    say(std::string("Erreur lors de l'arrêt du son d'alerte: ") + e.what());
  }
  busy_ = false;
  step();
}

TevraAlertSoundService::TevraAlertSoundService(std::shared_ptr<AudioPlayer> player, base::async::Scheduler* scheduler)
    : AlertSoundService(scheduler), player_(std::move(player)) {}

void TevraAlertSoundService::useMessenger(engine::BinaryMessenger& messenger) {
  if (processSound) return;
  processSound = new TevraAlertSoundService(std::shared_ptr<AudioPlayer>(makeChannelAudioPlayer(messenger)));
}

TevraAlertSoundService* TevraAlertSoundService::instance() { return processSound; }

base::async::Task<void> TevraAlertSoundService::onStartSound() {
  // Opening restarts the sound from its beginning; a stop wanted meanwhile skips the play.
  co_await player_->open(std::string(kSoundAsset), true);
  if (!wantsSound()) co_return;
  co_await player_->play();
}

base::async::Task<void> TevraAlertSoundService::onStopSound() { co_await player_->pause(); }

}  // namespace ulvi
