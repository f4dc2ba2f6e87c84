// The video thumbnails on the display over lookups and media players of the test's own, with a gate of the
// test's own: one opening at a time across twenty thumbnails, the exactly-once release on every path, and
// the error and not-available looks.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/presentation/features/video_player/fake_media_player.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/video_load_queue.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_switch.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

namespace tevra::video_player {
namespace {

using namespace std::chrono_literals;
using test::FakeMediaPlayer;
using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

// Drives real thumbnails over one shared load queue and a manual scheduler, with the lookup and
// the media player scripted. The id given to add() reaches the lookup as the alert's video, and
// its prefix picks a URL or a failure; a URL leads on to a player from the factory, noted in
// players. Nothing moves until a test runs the scheduler or ends a held opening, so slots can be
// counted between steps. The fixture owns the thumbnails until drop() or its destructor deletes
// them.
struct VideoSwitchViewTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  VideoLoadQueue queue{&scheduler};
  std::vector<std::string> log;
  // In creation order and not owned: an entry may be read only while the thumbnail, or an opening
  // still running, keeps its player alive.
  std::vector<FakeMediaPlayer*> players;
  // Read when a player is made, like failOpen, so a change touches later players and leaves the
  // existing ones as they were.
  bool holdOpenings = true;
  std::string failOpen;
  Gtk::Window window;
  Gtk::Box strip{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<TevraVideoSwitch*> thumbnails;

  VideoSwitchViewTest() {
    window.add(strip);
    window.show_all();
  }
  ~VideoSwitchViewTest() override {
    // The widgets go first, then the work they left on the scheduler runs while the queue and the
    // log still exist.
    for (auto* t : thumbnails) delete t;
    scheduler.runUntilIdle();
  }

  TevraVideoSwitch* add(const std::string& id, int screenWidth = 400) {
    TevraVideoSwitch::Deps deps;
    deps.store = std::make_shared<VideoPlayerStore>([](GetVideoUrlParams p) -> base::async::Task<GetVideoUrlResult> {
      const std::string v = p.alert->video();
      // Both failures are plain texts, yet they end in different looks: "none1" leaves an empty
      // box, "bad1" the error text.
      if (v.starts_with("none")) co_return GetVideoUrlResult::failure("Video file not available");
      if (v.starts_with("bad")) co_return GetVideoUrlResult::failure("No video URL from Core");
      co_return GetVideoUrlResult::succeeded("https://core.test/report/video/" + v);
    });
    deps.players = [this](MediaPlayerOptions o) {
      auto made = std::make_unique<FakeMediaPlayer>(o, &log);
      if (holdOpenings) made->holdOpen.emplace();
      made->failOpen = failOpen;
      players.push_back(made.get());
      return made;
    };
    deps.queue = &queue;
    deps.scheduler = &scheduler;
    deps.screenWidth = screenWidth;
    auto* t = new TevraVideoSwitch(std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = id}), std::move(deps));
    strip.pack_start(*t);
    thumbnails.push_back(t);
    return t;
  }
  void drop(TevraVideoSwitch* t) {
    // Taken off the list before the delete, or the destructor would delete it again. The thumbnail
    // must be on the list: erasing end() is undefined.
    thumbnails.erase(std::find(thumbnails.begin(), thumbnails.end(), t));
    delete t;
  }
  void finishOpening(std::size_t i) {
    // Needs a player made while holdOpenings was true, as the others have no holdOpen to complete.
    players.at(i)->holdOpen->complete();
    scheduler.runUntilIdle();
  }
};

TEST_F(VideoSwitchViewTest, TwentyThumbnailsOpenOneAtATimePausedAtTheStart) {
  // A static shared by the fake players, so a count left by another test is cleared first.
  FakeMediaPlayer::openingNow = 0;
  for (int i = 0; i < 20; ++i) add("v" + std::to_string(i));
  scheduler.runUntilIdle();
  // All twenty players exist although one is opening: the queue holds back the opening, not the
  // making.
  ASSERT_EQ(players.size(), 20u);
  for (std::size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(FakeMediaPlayer::openingNow, 1) << i;
    EXPECT_EQ(queue.activeLoads(), 1);
    finishOpening(i);
  }
  EXPECT_EQ(FakeMediaPlayer::openingNow, 0);
  EXPECT_EQ(queue.activeLoads(), 0);
  EXPECT_FALSE(players[0]->options.subtitles);
  EXPECT_EQ(players[0]->opened, std::vector<std::string>{"https://core.test/report/video/v0"});
  EXPECT_FALSE(players[0]->playing());
  EXPECT_NE(std::find(log.begin(), log.end(), "seek 0"), log.end());
  EXPECT_EQ(thumbnails[0]->shown(), TevraVideoSwitch::Shown::box);
}

TEST_F(VideoSwitchViewTest, EveryPathReleasesExactlyOnce) {
  auto* first = add("a");
  auto* waiting = add("b");
  add("c");
  scheduler.runUntilIdle();
  ASSERT_TRUE(first->holdsSlot());
  // Removed while it waits: its turn comes and passes straight on to c.
  drop(waiting);
  // Frees a's slot. With b gone, the count of 1 is c's.
  finishOpening(0);
  EXPECT_EQ(queue.activeLoads(), 1);
  EXPECT_TRUE(thumbnails.back()->holdsSlot());
  // Removed while opening: released on disposal, not again when the opening ends.
  drop(thumbnails.back());
  EXPECT_EQ(queue.activeLoads(), 0);
  // Disposed, and kept alive by its opening until that ends (it is freed then).
  EXPECT_TRUE(players[2]->disposed);
  // Index 2 is c, because b's player was made before b was dropped. The pointer must not be read
  // after this call.
  finishOpening(2);
  EXPECT_EQ(queue.activeLoads(), 0);

  // A media that fails to open still gives its place up, and the line names the error.
  holdOpenings = false;
  failOpen = "Not Found (404)";
  auto* broken = add("d");
  scheduler.runUntilIdle();
  EXPECT_FALSE(broken->holdsSlot());
  EXPECT_EQ(queue.activeLoads(), 0);
}

TEST_F(VideoSwitchViewTest, NoVideoShowsAnEmptyBoxAndAFailedLookupTheErrorText) {
  auto* none = add("none1");
  auto* bad = add("bad1");
  scheduler.runUntilIdle();
  ui::test::flush();
  EXPECT_EQ(none->shown(), TevraVideoSwitch::Shown::box);
  EXPECT_EQ(none->player(), nullptr) << "nothing to open";
  EXPECT_EQ(bad->shown(), TevraVideoSwitch::Shown::error);
  EXPECT_EQ(ui::test::findAll(*bad, "video_switch_error").size(), 1u);
  EXPECT_TRUE(players.empty());
  EXPECT_EQ(queue.activeLoads(), 0);
}

TEST_F(VideoSwitchViewTest, WithoutAScreenWidthAThumbnailTakesItsCell) {
  holdOpenings = false;
  for (const int cell : {200, 360}) {
    auto* t = add("cell" + std::to_string(cell), 0);
    scheduler.runUntilIdle();
    ASSERT_EQ(t->shown(), TevraVideoSwitch::Shown::box);
    Gtk::Window host;
    // Keeps the widget alive between leaving the strip and entering the column, which then holds
    // it.
    t->reference();
    strip.remove(*t);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_size_request(cell, -1);
    column->pack_start(*t, Gtk::PACK_SHRINK);
    t->unreference();
    host.add(*column);
    host.show_all();
    ui::test::flush();
    EXPECT_EQ(t->get_allocated_width(), cell);
    // A cell of 200 gives a height of 150, one of 360 gives 270.
    EXPECT_EQ(t->get_allocated_height(), cell * 3 / 4) << "three quarters of its width, whatever the monitor";
    column->remove(*t);
    thumbnails.erase(std::find(thumbnails.begin(), thumbnails.end(), t));
    delete t;
  }
}

}  // namespace
}  // namespace tevra::video_player
