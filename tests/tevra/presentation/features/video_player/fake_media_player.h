#pragma once

// A media player whose reports the test sets by hand: what was opened, played and sought, and a black box as
// its picture.

#include <gtkmm/drawingarea.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "tevra/presentation/features/video_player/media/media_player.h"

namespace tevra::video_player::test {

class FakeMediaPlayer final : public MediaPlayer {
 public:
  explicit FakeMediaPlayer(MediaPlayerOptions o, std::vector<std::string>* log = nullptr) : options(o), log_(log) {}
  ~FakeMediaPlayer() override { note("destroyed"); }

  base::async::Task<void> open(std::string uri, bool play) override {
    opened.push_back(uri);
    note("open " + uri + (play ? " playing" : " paused"));
    if (holdOpen) {
      ++openingNow;
      auto gate = holdOpen->future();
      co_await std::move(gate);
      --openingNow;
    }
    if (!failOpen.empty()) throw std::runtime_error(failOpen);
    if (play) playing_.set(true);
  }
  void play() override {
    note("play");
    playing_.set(true);
  }
  void pause() override {
    note("pause");
    playing_.set(false);
  }
  base::async::Task<void> seek(Millis position) override {
    note("seek " + std::to_string(position.count()));
    position_.set(position);
    co_return;
  }
  void dispose() override {
    note("dispose");
    disposed = true;
  }
  Gtk::Widget& view() override { return picture; }

  void report(Millis position, Millis duration) {
    position_.set(position);
    duration_.set(duration);
  }

  // Set: open waits for it (counted in openingNow meanwhile).
  std::optional<base::async::Completer<void>> holdOpen;
  inline static int openingNow = 0;
  // Not empty: open fails with it.
  std::string failOpen;
  MediaPlayerOptions options;
  std::vector<std::string> opened;
  bool disposed = false;
  Gtk::DrawingArea picture;

 private:
  void note(const std::string& what) {
    if (log_) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

}  // namespace tevra::video_player::test
