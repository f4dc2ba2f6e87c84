#pragma once

// One alert's event video as a still thumbnail: looked up through a private VideoPlayerStore, opened paused
// at its start through the VideoLoadQueue (one opening at a time across thumbnails), without controls. The
// media is opened at most once in the thumbnail's life; tapping it is the host's business.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/video_player/media/media_player.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi {
class ObservableAlert;
}

namespace tevra::video_player {

class VideoLoadQueue;
class VideoPlayerStore;

class TevraVideoSwitch final : public Gtk::Box {
 public:
  // untranslated: a log line
  static constexpr const char* kOpenFailedLine = "TevraVideoSwitch: ouverture impossible (";

  struct Deps {
    // None: a private store of its own.
    std::shared_ptr<VideoPlayerStore> store{};
    // None: GStreamer.
    MediaPlayerFactory players{};
    // None: VideoLoadQueue::instance().
    VideoLoadQueue* queue = nullptr;
    // None: Scheduler::current().
    base::async::Scheduler* scheduler = nullptr;
    // The width the box's 60 % is taken of; 0: none, the box takes its cell's width, three quarters as high.
    int screenWidth = 0;
  };

  explicit TevraVideoSwitch(std::shared_ptr<ulvi::ObservableAlert> alert);
  TevraVideoSwitch(std::shared_ptr<ulvi::ObservableAlert> alert, Deps deps);
  ~TevraVideoSwitch() override;

  enum class Shown { spinner, error, box };
  Shown shown() const { return shown_; }
  bool openRequested() const { return openRequested_; }
  bool holdsSlot() const;
  MediaPlayer* player() const { return player_.get(); }
  const std::shared_ptr<VideoPlayerStore>& store() const { return store_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  static constexpr int kNaturalCellWidth = 160;
  struct Turn;
  void rebuild();
  static base::async::Task<void> openWhenItsOurTurn(std::shared_ptr<Turn> turn, std::shared_ptr<MediaPlayer> player,
                                                    std::string url);

  std::shared_ptr<ulvi::ObservableAlert> alert_;
  std::shared_ptr<VideoPlayerStore> store_;
  MediaPlayerFactory players_;
  base::async::Scheduler& scheduler_;
  int screenWidth_ = 0;
  std::shared_ptr<MediaPlayer> player_;
  std::shared_ptr<Turn> turn_;
  bool openRequested_ = false;
  Shown shown_ = Shown::spinner;
  Gtk::Widget* content_ = nullptr;
  base::async::TimerHandle pendingOpen_;
  ui::Scope scope_;
};

}  // namespace tevra::video_player
