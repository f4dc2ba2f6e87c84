/*
 * Runs `amixer` asynchronously and publishes the volume through observables. detect() searches for
 * a usable control and stores it in card_ and control_; apply() writes to that control, detecting
 * first if there is none. A drag goes through a delayed apply, which a release cancels in favour
 * of an immediate one followed by the click sound. Coroutines hold a reference to the model across
 * their waits, so disposed_ tells them when the row has gone.
 */
#include "ulvi_common/presentation/navDrawer/store/kiosk_volume_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <regex>
#include <vector>

#include "base/rx/batch.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/services/kiosk/audio_player.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

// The order is the preference: all five names are tried on card 0 before card 1, at most 20 runs
// for the 4 cards.
constexpr std::array<const char*, 5> kControls = {"Master", "Speaker", "PCM", "Headphone", "Front"};
constexpr int kCards = 4;

engine::BinaryMessenger*& messengerSlot() {
  static engine::BinaryMessenger* messenger = nullptr;
  return messenger;
}

}  // namespace

// options_ is declared before scheduler_ and so is initialised first; scheduler_ must read
// options_, because the parameter has already been moved from.
KioskVolumeModel::KioskVolumeModel(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.makePlayer)
    options_.makePlayer = []() -> std::unique_ptr<AudioPlayer> {
      // The slot is read when a player is wanted, not when the model is made, so a messenger
      // registered in between still counts.
      if (auto* m = messengerSlot()) return makeChannelAudioPlayer(*m);
      return nullptr;
    };
}

// Defined here because destroying the unique_ptr player_ needs the complete AudioPlayer type,
// which the header only declares.
KioskVolumeModel::~KioskVolumeModel() = default;

void KioskVolumeModel::useMessenger(engine::BinaryMessenger& messenger) { messengerSlot() = &messenger; }

// Built outside the coroutines: g++ 12 cannot keep a braced list of literals in a coroutine frame.
std::vector<std::string> KioskVolumeModel::sgetArgv(int card, const std::string& control) const {
  return {options_.amixerPath, "-c", std::to_string(card), "sget", control};
}
// card_ and control_ must be set, which apply() checks first. Card 0, "Master" and 40 give the
// arguments -c 0 set Master 40% unmute.
std::vector<std::string> KioskVolumeModel::setArgv(int value) const {
  return {options_.amixerPath, "-c", std::to_string(*card_), "set", *control_, std::to_string(value) + "%", "unmute"};
}

int KioskVolumeModel::roundVolume(double value) {
  // NaN would pass through round and clamp, and converting it to int is undefined. Otherwise 49.5
  // gives 50, 120 gives 100 and -3 gives 0.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), 0.0, 100.0));
}

int KioskVolumeModel::shownPercent() const { return roundVolume(volume()); }

// The limits apply to the unrounded volume: 33.9 is still low, 34 is medium and 67 is high.
VolumeIcon KioskVolumeModel::icon() const {
  const double v = volume();
  if (v <= 0) return VolumeIcon::muted;
  if (v < 34) return VolumeIcon::low;
  if (v < 67) return VolumeIcon::medium;
  return VolumeIcon::high;
}

void KioskVolumeModel::show(double value) {
  if (std::isnan(value)) value = 0;
  base::rx::action("_KioskVolumeControlState.setVolume", [&] { volume_.set(std::clamp(value, 0.0, 100.0)); });
}

void KioskVolumeModel::toggleExpanded() {
  base::rx::action("_KioskVolumeControlState.toggleExpanded", [&] { expanded_.set(!expanded_.get()); });
}

base::async::Task<void> KioskVolumeModel::detect(bool showVolume) {
  auto self = shared_from_this();
  static const std::regex percent(R"((\d+)%)");
  for (int card = 0; card < kCards; ++card) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      const std::string control = kControls[i];
      base::sys::ProcessResult r;
      try {
        r = co_await options_.runner->run(sgetArgv(card, control));
      } catch (const std::exception&) {
        continue;  // this candidate only
      }
      // A failed run, or an answer without playback or a percentage, rules out this candidate and
      // the search goes on.
      if (r.exitCode != 0 || r.out.find("Playback") == std::string::npos || r.out.find('%') == std::string::npos)
        continue;
      // Stored even when the volume is not to be shown, since apply() detects just to learn these
      // two.
      card_ = card;
      control_ = control;
      std::smatch m;
      // Takes the first number directly before a percent sign: in "Playback 52 [80%]" that is 80,
      // not the raw 52. With several channels, the first one listed decides.
      if (std::regex_search(r.out, m, percent)) {
        if (showVolume && !disposed_) {
          // A number too long for an int is still "above 100".
          const std::string digits = m[1].str();
          show(digits.size() > 3 ? 100.0 : std::stod(digits));
        }
      } else {
        Logger::instance().debug("KioskVolumeControl: no volume in the mixer's answer");
      }
      co_return;
    }
  }
  Logger::instance().debug("KioskVolumeControl: no mixer control found");
}

base::async::Task<void> KioskVolumeModel::apply(double value) {
  auto self = shared_from_this();
  const int rounded = roundVolume(value);
  if (!card_ || !control_) co_await detect(/*showVolume=*/false);  // the user's value stays shown
  // Detection may have found nothing; then the mixer stays as it was and only the shown value has
  // changed.
  if (!card_ || !control_) co_return;
  try {
    auto r = co_await options_.runner->run(setArgv(rounded));
    if (r.exitCode != 0)
      Logger::instance().debugError("KioskVolumeControl: failed to set volume",
                                    r.startFailed ? r.startError : "exit code " + std::to_string(r.exitCode));
  } catch (const std::exception& e) {
    Logger::instance().debugError("KioskVolumeControl: failed to set volume", e.what());
  }
}

void KioskVolumeModel::onSliderChanged(double value) {
  if (disposed_) return;
  show(value);
  // Read back after show(), so the delayed apply gets the clamped value; peek() reads it without
  // tracking.
  const double applied = volume_.peek();
  std::weak_ptr<KioskVolumeModel> weak = weak_from_this();
  // Each change replaces the pending apply, so moves at 0, 50 and 100 ms lead to one apply at
  // about 220 ms. The weak pointer keeps the timer from prolonging the model's life.
  pendingApply_ = scheduler_.after(kApplyDelay, [weak, applied] {
    if (auto self = weak.lock()) self->apply(applied).detach();
  });
}

base::async::Task<void> KioskVolumeModel::onSliderReleased(double value) {
  auto self = shared_from_this();
  // Cancelled before anything else, so that a delayed apply from the drag cannot run beside or
  // after this one.
  pendingApply_.cancel();
  show(value);
  co_await apply(value);
  // The row may have gone while the mixer was being set; then no click is played and no new player
  // is made after dispose() released the old one.
  if (disposed_) co_return;
  co_await playFeedback();
}

base::async::Task<void> KioskVolumeModel::playFeedback() {
  auto self = shared_from_this();
  try {
    // The player is kept for later clicks. A factory that returns null means no sound, and is
    // asked again at the next release.
    if (!player_) player_ = options_.makePlayer();
    if (!player_) co_return;
    co_await player_->open(kClickSound, false);
    co_await player_->play();
  } catch (const std::exception& e) {
    Logger::instance().debugError("KioskVolumeControl: volume feedback sound failed", e.what());
  }
}

// The flag stays set, so later slider changes are ignored and a running detection no longer shows
// its result. An apply already under way still finishes, which keeps the user's last choice.
void KioskVolumeModel::dispose() {
  disposed_ = true;
  pendingApply_.cancel();
  player_.reset();
}

}  // namespace ulvi
