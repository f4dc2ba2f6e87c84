#pragma once

#include <memory>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ulvi {

class AudioPlayer;
}  // namespace ulvi

namespace engine {
class BinaryMessenger;
}

namespace ulvi {

// The alert sound's front: a small state machine over a wanted state. playAlertSound and stopAlertSound only
// say what is wanted and return at once; one start or stop runs at a time, and when it ends the wanted state
// is looked at again, so a stop that came while the sound was still starting wins. A start that fails clears
// the playing flag and is tried again every kRetryDelay while the sound is still wanted.
class AlertSoundService {
 public:
  static constexpr base::async::Millis kRetryDelay{5'000};

  virtual ~AlertSoundService() = default;
  AlertSoundService(const AlertSoundService&) = delete;
  AlertSoundService& operator=(const AlertSoundService&) = delete;

  // Never raise.
  void playAlertSound();
  void stopAlertSound();

  // The sound is started or starting (cleared by a stop and by a failed start).
  bool isPlaying() const { return playing_; }
  bool wantsSound() const { return wanted_; }
  // A start or stop is under way.
  bool isBusy() const { return busy_; }

 protected:
  // Default: Scheduler::current() at construction.
  explicit AlertSoundService(base::async::Scheduler* scheduler = nullptr);
  // Throw when the sound could not be started (or stopped).
  virtual base::async::Task<void> onStartSound() = 0;
  virtual base::async::Task<void> onStopSound() = 0;

 private:
  void step();
  base::async::Task<void> runStart();
  base::async::Task<void> runStop();

  base::async::Scheduler& scheduler_;
  bool wanted_ = false;
  bool playing_ = false;
  bool busy_ = false;
  base::async::TimerHandle retry_;
};

// The alert sound on the audio player: the fall sound from its beginning, looping, paused on stop.
class TevraAlertSoundService final : public AlertSoundService {
 public:
  static constexpr std::string_view kSoundAsset = "asset:///assets/sounds/fall.mp3";

  explicit TevraAlertSoundService(std::shared_ptr<AudioPlayer> player, base::async::Scheduler* scheduler = nullptr);

  // The process-wide sound on the audio player plug-in, made by the first useMessenger (the application's
  // end of the channels); null before. The kiosk view hands it to AlertMonitorService.
  static void useMessenger(engine::BinaryMessenger& messenger);
  static TevraAlertSoundService* instance();

 protected:
  base::async::Task<void> onStartSound() override;
  base::async::Task<void> onStopSound() override;

 private:
  std::shared_ptr<AudioPlayer> player_;
};

}  // namespace ulvi
