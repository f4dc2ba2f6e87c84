// The event video player on the display over a lookup and a media player of the test's own, on the manual
// clock: the stream-start time-out and its retry, the controls' hiding and taps, the seek bar, full screen,
// and another alert.
#include <gdkmm/window.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/scale.h>
#include <gtkmm/window.h>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tests/tevra/presentation/features/video_player/fake_media_player.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "tevra/presentation/features/video_player/widgets/video_controls_overlay.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::video_player {
namespace {

using namespace std::chrono_literals;
using test::FakeMediaPlayer;
using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

std::shared_ptr<ulvi::ObservableAlert> alert(std::string id) {
  return std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = std::move(id)});
}

struct VideoPlayerViewTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  std::vector<std::string> lookups;
  std::shared_ptr<VideoPlayerStore> store =
      std::make_shared<VideoPlayerStore>([this](GetVideoUrlParams params) -> base::async::Task<GetVideoUrlResult> {
        lookups.push_back(params.alert->video());
        co_return GetVideoUrlResult::succeeded("https://core.test/report/video/" + params.alert->video());
      });
  std::vector<FakeMediaPlayer*> players;
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  TevraVideoPlayer* player = nullptr;

  // The display puts the pointer in the middle of its screen, over this window, where the controls would see
  // it: the tests say where the pointer is, so it starts at the screen's far corner, outside the window.
  static void pointerToFarCorner() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr;
    if (!monitor) return;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                    gdk_display_get_default_screen(display), area.x + area.width - 1, area.y + area.height - 1);
  }

  void show(std::shared_ptr<ulvi::ObservableAlert> a) {
    TevraVideoPlayer::Deps deps;
    deps.store = store;
    deps.scheduler = &scheduler;
    deps.players = [this](MediaPlayerOptions o) {
      auto made = std::make_unique<FakeMediaPlayer>(o);
      players.push_back(made.get());
      return made;
    };
    auto made = std::make_unique<TevraVideoPlayer>(std::move(a), std::move(deps));
    player = made.get();
    host->setContent(std::move(made));
    window.set_default_size(800, 600);
    window.add(*host);
    pointerToFarCorner();
    window.show_all();
    settle();
  }
  void settle() {
    scheduler.runUntilIdle();
    ui::test::flush();
  }
  FakeMediaPlayer& media() { return *players.at(0); }
  ~VideoPlayerViewTest() override {
    window.remove();
    host.reset();
    scheduler.runUntilIdle();
  }
};

TEST(VideoDuration, Formats) {
  EXPECT_EQ(formatDuration(0ms), "0:00");
  EXPECT_EQ(formatDuration(65s), "1:05");
  EXPECT_EQ(formatDuration(3725s), "1:02:05");
  EXPECT_EQ(formatDuration(599'999ms), "9:59");
}

// A duration that comes after the 15 s keeps the time-out message; the retry looks up again and reopens.
TEST_F(VideoPlayerViewTest, LateStreamKeepsTheTimeOutUntilTheRetry) {
  show(alert("A1"));
  ASSERT_EQ(players.size(), 1u);
  EXPECT_TRUE(media().options.subtitles);
  EXPECT_EQ(media().opened, std::vector<std::string>{"https://core.test/report/video/A1"});
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::none);
  scheduler.advance(15s);
  ui::test::flush();
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::timedOut);
  media().report(0ms, 4000ms);
  settle();
  EXPECT_TRUE(player->streamStarted());
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::timedOut);
  ASSERT_NE(player->retryButton(), nullptr);

  player->retryButton()->clicked();
  settle();
  EXPECT_EQ(lookups, (std::vector<std::string>{"A1", "A1"}));
  EXPECT_EQ(media().opened.size(), 2u);
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::none);
  // The reopened stream reports at once: no second time-out.
  scheduler.advance(20s);
  ui::test::flush();
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::none);
}

TEST_F(VideoPlayerViewTest, ControlsHideWithThePointerOutsideAndATapTogglesPlayback) {
  show(alert("A1"));
  ASSERT_NE(player->controls(), nullptr);
  EXPECT_TRUE(player->controlsShown());
  EXPECT_FALSE(player->seekBar()->get_sensitive()) << "no duration yet";
  media().report(0ms, 4000ms);
  settle();
  scheduler.advance(2999ms);
  EXPECT_TRUE(player->controlsShown());
  scheduler.advance(1ms);
  EXPECT_FALSE(player->controlsShown());

  ASSERT_TRUE(media().playing());
  player->controls()->tapPicture();
  EXPECT_FALSE(media().playing());
  EXPECT_TRUE(player->controlsShown());
  // The pointer is inside: the controls stay.
  scheduler.advance(10s);
  EXPECT_TRUE(player->controlsShown());
  player->controls()->pointerLeft();
  scheduler.advance(3s);
  EXPECT_FALSE(player->controlsShown());

  media().report(1000ms, 4000ms);
  settle();
  ASSERT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::none);
  EXPECT_TRUE(player->seekBar()->get_sensitive());
  EXPECT_DOUBLE_EQ(player->seekBar()->get_value(), 0.25);
  player->seekBar()->set_value(0.5);
  settle();
  EXPECT_EQ(media().position(), 2000ms);
}

TEST_F(VideoPlayerViewTest, FullScreenControlsNeverHideAndShowAfterClosing) {
  show(alert("A1"));
  media().report(0ms, 4000ms);
  scheduler.advance(3s);
  ASSERT_FALSE(player->controlsShown());
  player->openFullscreen();
  settle();
  ASSERT_TRUE(player->isFullscreen());
  EXPECT_EQ(host->layerCount(), 1);
  EXPECT_NE(media().picture.get_parent(), nullptr);
  EXPECT_TRUE(player->controlsShown());
  player->controls()->pointerLeft();
  scheduler.advance(30s);
  EXPECT_TRUE(player->controlsShown());
  EXPECT_EQ(media().opened.size(), 1u) << "the playback goes on: nothing reopened";

  player->closeFullscreen();
  settle();
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(host->layerCount(), 0);
  EXPECT_TRUE(player->controlsShown());
  EXPECT_TRUE(media().picture.is_ancestor(*player));
}

// The window's full-screen state as GDK keeps it. With no window manager on the test display a mapped window
// never changes state, so the window is unmapped (still realised) and GDK records each request itself.
bool windowFullscreen(Gtk::Window& w) {
  return w.get_window() && (w.get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
}

TEST_F(VideoPlayerViewTest, ClosingFullScreenRestoresTheWindowsOwnState) {
  show(alert("A1"));
  media().report(0ms, 4000ms);
  window.hide();
  for (const bool before : {true, false}) {
    if (before)
      window.fullscreen();
    else
      window.unfullscreen();
    ASSERT_EQ(windowFullscreen(window), before);
    player->openFullscreen();
    settle();
    ASSERT_TRUE(player->isFullscreen());
    EXPECT_TRUE(windowFullscreen(window));
    player->closeFullscreen();
    settle();
    EXPECT_EQ(windowFullscreen(window), before) << (before ? "a kiosk stays full screen" : "a desktop window is back");
  }
}

TEST_F(VideoPlayerViewTest, AnotherAlertReloadsOnlyForAnotherVideo) {
  auto first = alert("A1");
  show(first);
  player->setAlert(alert("A1"));
  settle();
  EXPECT_EQ(lookups.size(), 1u);
  player->setAlert(alert("B2"));
  settle();
  EXPECT_EQ(lookups, (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(media().opened.back(), "https://core.test/report/video/B2");
}

// A second player for the video the shared store already holds opens it without a lookup.
TEST_F(VideoPlayerViewTest, ReadyVideoPlaysWithoutALookup) {
  show(alert("A1"));
  window.remove();
  host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  players.clear();
  show(alert("A1"));
  EXPECT_EQ(lookups.size(), 1u);
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(media().opened.size(), 1u);
}

TEST_F(VideoPlayerViewTest, FailedLookupsShowTheirState) {
  store = std::make_shared<VideoPlayerStore>([](GetVideoUrlParams params) -> base::async::Task<GetVideoUrlResult> {
    co_return GetVideoUrlResult::failure(params.alert->video() == "N" ? "Video file not available"
                                                                      : "No video URL from Core");
  });
  show(alert("N"));
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::notAvailable);
  EXPECT_EQ(player->retryButton(), nullptr);
  EXPECT_FALSE(player->controlsShown());
  player->setAlert(alert("E"));
  settle();
  EXPECT_EQ(player->stateLayer(), TevraVideoPlayer::StateLayer::error);
  EXPECT_TRUE(media().opened.empty());
}

}  // namespace
}  // namespace tevra::video_player
