#pragma once

// The state of the drawer's volume row: the output volume shown and set through ALSA's `amixer`, the
// slider's delayed apply and the click sound after a release. `amixer` runs by its absolute path as an argv
// through the process runner (never through a shell). The first control that answers with "Playback" and a
// percentage, trying cards 0 to 3 and the names Master, Speaker, PCM, Headphone and Front, is the one set.
//
// Made with make_shared by the row that shows it; its coroutines keep it alive until they end, and
// dispose() (the row going) cancels the pending apply and releases the click player. Loop thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"

namespace base::sys {
class ProcessRunner;
}
namespace engine {
class BinaryMessenger;
}

namespace ulvi {

class AudioPlayer;

enum class VolumeIcon { muted, low, medium, high };

class KioskVolumeModel : public std::enable_shared_from_this<KioskVolumeModel> {
 public:
  static constexpr std::chrono::milliseconds kApplyDelay{120};
  static constexpr double kInitialVolume = 50;
  static constexpr const char* kClickSound = "asset:///assets/sounds/key_click.mp3";
  static constexpr const char* kAmixer = "/usr/bin/amixer";

  struct Options {
    std::shared_ptr<base::sys::ProcessRunner> runner;  // default: a GioProcessRunner
    std::string amixerPath = kAmixer;
    // The click player, made on first use; default: the audio player plug-in of useMessenger, none before.
    std::function<std::unique_ptr<AudioPlayer>()> makePlayer{};
    base::async::Scheduler* scheduler = nullptr;  // the delayed apply; default Scheduler::current()
  };

  explicit KioskVolumeModel(Options options);
  ~KioskVolumeModel();
  KioskVolumeModel(const KioskVolumeModel&) = delete;
  KioskVolumeModel& operator=(const KioskVolumeModel&) = delete;

  // The messenger whose audio player plug-in plays the click sound (start-up, once).
  static void useMessenger(engine::BinaryMessenger& messenger);

  // Tracked reads.
  double volume() const { return volume_.get(); }
  bool expanded() const { return expanded_.get(); }
  int shownPercent() const;
  VolumeIcon icon() const;
  // Untracked.
  std::optional<int> card() const { return card_; }
  const std::optional<std::string>& control() const { return control_; }

  void toggleExpanded();
  // The first usable control and, with `showVolume`, its volume; nothing found leaves the volume as it is.
  // An apply detects without showing: the value the user chose stays on screen.
  base::async::Task<void> detect(bool showVolume = true);
  // Sets the mixer to `value` rounded (detecting first when no control is known).
  base::async::Task<void> apply(double value);
  // A drag: shows `value` at once and applies it once the slider rests for kApplyDelay.
  void onSliderChanged(double value);
  // The end of a drag: applies `value` now, then plays the click sound.
  base::async::Task<void> onSliderReleased(double value);
  void dispose();

  // Halves away from zero, kept in 0..100.
  static int roundVolume(double value);

 private:
  base::async::Task<void> playFeedback();
  std::vector<std::string> sgetArgv(int card, const std::string& control) const;
  std::vector<std::string> setArgv(int value) const;
  void show(double value);

  Options options_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<double> volume_{kInitialVolume, "_KioskVolumeControlState.volume"};
  base::rx::Observable<bool> expanded_{false, "_KioskVolumeControlState.expanded"};
  std::optional<int> card_;
  std::optional<std::string> control_;
  base::async::TimerHandle pendingApply_;
  std::unique_ptr<AudioPlayer> player_;
  bool disposed_ = false;
};

}  // namespace ulvi
